#pragma once
// The command line of every program, read by CLI11 the same way: --help and
// --version on standard output with status 0; a bad command line is one line
// naming the problem, then "Try 'PROGRAM --help'.", with status 2.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tavinor::command_line {

inline constexpr int kUsageStatus = 2;

// The program's App (named already) with --version ("kalvor 2012.1.0") and
// the usual look of the help.
inline void Prepare(CLI::App& app) {
  app.set_version_flag("--version", app.get_name() + " " + TAVINOR_VERSION, "print the version and exit");
  app.set_help_flag("-h,--help", "print this help and exit");
  app.get_formatter()->column_width(30);
}

// Says what is wrong with the command line; returns the status to exit with.
inline int UsageError(const std::string& program, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), problem.c_str(), program.c_str());
  return kUsageStatus;
}

// Parses the command line; nullopt when the program goes on, otherwise the
// exit status (after help, the version or a usage error).
inline std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv) {
  // A missing or unknown command is named as such, with the commands there are.
  const std::vector<CLI::App*> commands = app.get_subcommands({});
  if (!commands.empty() && (argc < 2 || argv[1][0] != '-')) {
    std::string names;
    bool known = false;
    for (const CLI::App* command : commands) {
      names += (names.empty() ? "" : ", ") + command->get_name();
      known = known || (argc >= 2 && command->check_name(argv[1]));
    }
    if (argc < 2) return UsageError(app.get_name(), "a command is needed: " + names);
    if (!known) return UsageError(app.get_name(), std::string("unknown command '") + argv[1] + "' (" + names + ")");
  }
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);
    // An unknown option before the command: CLI11 would only say the command is missing.
    if (!commands.empty() && argc >= 2 && argv[1][0] == '-') {
      const std::string option = std::string(argv[1]).substr(0, std::string(argv[1]).find('='));
      if (app.get_option_no_throw(option) == nullptr) {
        return UsageError(app.get_name(), "unknown option '" + option + "'");
      }
    }
    return UsageError(app.get_name(), error.what());
  }
}

}  // namespace tavinor::command_line

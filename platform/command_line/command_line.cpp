#include "platform/command_line/command_line.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tavinor::command_line {

namespace {

// The commands there are, for a message: "build, sent, list".
template <typename Command>
std::string CommandNames(const std::vector<Command*>& commands) {
  std::string names;
  for (const CLI::App* command : commands) names += (names.empty() ? "" : ", ") + command->get_name();
  return names;
}

// "--db" of "--db=store".
std::string OptionName(const std::string& argument) { return argument.substr(0, argument.find('=')); }

// What is wrong with the command line, in the program's words where it has
// them, else in CLI11's.
std::string Problem(const CLI::App& app, const CLI::ParseError& error, int argc, const char* const* argv,
                    const Texts& texts) {
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  const std::string names = CommandNames(commands);
  const std::vector<CLI::App*> given = app.get_subcommands();  // the command that was read, if any
  const std::vector<std::string> left = app.remaining(true);
  const std::string word = left.empty() ? std::string() : left.front();
  const auto said = [&error](const char* text, std::initializer_list<std::pair<const char*, std::string>> values) {
    return text != nullptr ? Say(text, values) : std::string(error.what());
  };

  // An unknown option before the command: CLI11 would only say the command is missing.
  if (!commands.empty() && argc >= 2 && argv[1][0] == '-') {
    const std::string option = OptionName(argv[1]);
    if (app.get_option_no_throw(option) == nullptr) return said(texts.unknown_option, {{"word", option}});
  }
  if (!commands.empty() && given.empty() && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    if (word.empty()) return said(texts.command_needed, {{"commands", names}});
    if (word[0] == '-') return said(texts.unknown_option, {{"word", OptionName(word)}});
    return said(texts.unknown_command, {{"word", word}, {"commands", names}});
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !word.empty()) {
    if (word[0] == '-') return said(texts.unexpected_option, {{"word", word}});
    return said(texts.unexpected_argument, {{"word", word}});
  }
  if (!given.empty() && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    return said(texts.missing_operand, {{"command", given.front()->get_name()}});
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string what = error.what();  // "--server: 1 required TEXT missing"
    return said(texts.missing_value, {{"word", what.substr(0, what.find(':'))}});
  }
  return error.what();
}

}  // namespace

void Prepare(CLI::App& app, const Texts& texts) {
  app.option_defaults()->group(texts.options_group);
  app.group(texts.commands_group);  // the commands take their group from the program
  for (const auto& [label, words] : texts.labels) app.get_formatter()->label(label, words);
  app.set_version_flag("--version", app.get_name() + " " + TAVINOR_VERSION, texts.version_flag);
  app.set_help_flag("-h,--help", texts.help_flag);
  app.get_formatter()->column_width(30);
}

std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv, const Texts& texts) {
  const std::vector<CLI::App*> commands = app.get_subcommands({});
  for (CLI::App* command : commands) {
    // A command's own -h, --help came from the program's before the group was known.
    if (CLI::Option* help = command->get_help_ptr()) help->group(texts.options_group);
  }
  // An unknown command is named as such, with the commands there are,
  // whatever follows it (CLI11 would take a later command or --help).
  if (!commands.empty() && argc >= 2 && argv[1][0] != '-' &&
      std::none_of(commands.begin(), commands.end(), [&](const CLI::App* c) { return c->check_name(argv[1]); })) {
    return UsageError(app.get_name(),
                      Say(texts.unknown_command, {{"word", argv[1]}, {"commands", CommandNames(commands)}}));
  }
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {
      app.exit(error);
      return OutputStatus(app.get_name(), texts);
    }
    return UsageError(app.get_name(), Problem(app, error, argc, argv, texts));
  }
}

}  // namespace tavinor::command_line

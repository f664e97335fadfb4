/*
 * Holds the English and Dutch message tables, and the helpers that fill a message's {name}
 * placeholders and report usage errors and failed writes to standard output. The English table
 * leaves several messages null; for those, the command-line parser falls back to CLI11's own
 * wording.
 */
#include "platform/command_line/usage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace tavinor::command_line {

const Texts kEnglish{
    .help_flag = "print this help and exit",
    .version_flag = "print the version and exit",
    .command_needed = "a command is needed: {commands}",
    .unknown_command = "unknown command '{word}' ({commands})",
    .unknown_option = "unknown option '{word}'",
    .unexpected_option = nullptr,
    .unexpected_argument = nullptr,
    .missing_operand = nullptr,
    .missing_value = nullptr,
    .write_failed = "cannot write to standard output: {reason}",
    .options_group = "Options",
    .commands_group = "Subcommands",
    .labels = {},
};

namespace {
constexpr const char* kOnbekendeOptie = "onbekende optie {word}";
// Pairs of a CLI11 help label and its Dutch replacement, which Prepare hands to the formatter.
constexpr std::pair<const char*, const char*> kDutchLabels[] = {
    {"Usage", "Gebruik"},        {"OPTIONS", "OPTIES"},       {"SUBCOMMAND", "OPDRACHT"},
    {"SUBCOMMANDS", "OPDRACHTEN"}, {"Positionals", "Argumenten"}, {"REQUIRED", "VERPLICHT"},
    {"Env", "Omgeving"},         {"Needs", "Vereist"},        {"Excludes", "Sluit uit"},
};
}  // namespace

const Texts kDutch{
    .help_flag = "deze tekst",
    .version_flag = "de versie van het programma",
    .command_needed = "geef een opdracht",
    .unknown_command = "onbekende opdracht {word}",
    .unknown_option = kOnbekendeOptie,
    .unexpected_option = kOnbekendeOptie,
    .unexpected_argument = "overbodig argument {word}",
    .missing_operand = "{command} mist zijn argument",
    .missing_value = "optie {word} mist haar waarde",
    .write_failed = "kan niet naar de standaarduitvoer schrijven: {reason}",
    .options_group = "Opties",
    .commands_group = "Opdrachten",
    .labels = kDutchLabels,
};

std::string Say(std::string text, std::initializer_list<std::pair<const char*, std::string>> values) {
  for (const auto& [name, value] : values) {
    const std::string key = std::string("{") + name + "}";
    // The search resumes after the inserted value, so a value that itself contains the key is not
    // expanded again. "unknown option '{word}'" with word "--db" gives "unknown option '--db'".
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

int UsageError(const std::string& program, const std::string& problem) {
  // With program "prog" the second line reads "Try 'prog --help'.".
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), problem.c_str(), program.c_str());
  return kUsageStatus;
}

int OutputStatus(const std::string& program, const Texts& texts) {
  // errno is left as the failed write set it: std::endl may have written already.
  const bool stream_written = static_cast<bool>(std::cout.flush());
  // Both the C++ stream and C stdio are flushed, and ferror also catches a write that failed
  // before this call.
  if (stream_written && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const std::string reason = errno != 0 ? std::strerror(errno) : "write error";
  std::fprintf(stderr, "%s: %s\n", program.c_str(), Say(texts.write_failed, {{"reason", reason}}).c_str());
  // Status 1 keeps an output failure apart from the usage status.
  return 1;
}

}  // namespace tavinor::command_line

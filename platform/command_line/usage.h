#pragma once
// How a program says that its command line is wrong: one line naming the
// problem, then "Try 'PROGRAM --help'.", status 2; the words in the
// program's language.
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

namespace tavinor::command_line {

inline constexpr int kUsageStatus = 2;

// The texts of a command line in one language. A problem names what it is
// about with {word} (the argument), {command} (the command being read) or
// {commands} (the commands there are). A problem without a text of its own
// (nullptr) is said in CLI11's English sentence.
struct Texts {
  const char* help_flag;     // the help's line for -h, --help
  const char* version_flag;  // and for --version

  const char* command_needed;
  const char* unknown_command;
  const char* unknown_option;  // before the command: CLI11 would only miss the command
  const char* unexpected_option;
  const char* unexpected_argument;
  const char* missing_operand;
  const char* missing_value;
  // Help or version could not be written: {reason}.
  const char* write_failed;

  // The headings of CLI11's help: the option and command groups, and its
  // labels as CLI11 names them ("Usage", "OPTIONS") with the words to show.
  const char* options_group;
  const char* commands_group;
  std::span<const std::pair<const char*, const char*>> labels;
};

extern const Texts kEnglish;
extern const Texts kDutch;

// `text` with each {name} replaced by its value.
std::string Say(std::string text, std::initializer_list<std::pair<const char*, std::string>> values);

// Says what is wrong with the command line; returns the status to exit with.
int UsageError(const std::string& program, const std::string& problem);

// The status after help or version went to standard output: 0 once it is
// all written, else 1 with a line on standard error (a full disk, a reader
// gone), so that a lost help text is not reported as a success.
int OutputStatus(const std::string& program, const Texts& texts);

}  // namespace tavinor::command_line

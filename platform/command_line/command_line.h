#pragma once
// The command line of every command-line program, read by CLI11 the same
// way: --help and --version on standard output with status 0; a bad command
// line is one line naming the problem, then "Try 'PROGRAM --help'.", with
// status 2. The words are the program's: English or Dutch.
#include <optional>

#include <CLI/CLI.hpp>

#include "platform/command_line/usage.h"

namespace tavinor::command_line {

// The program's App (named already) with --version ("kalvor 2012.1.0") and
// the usual look of the help, in the program's words. A program with a help
// text of its own sets it (formatter_fn) before adding its commands.
void Prepare(CLI::App& app, const Texts& texts = kEnglish);

// Parses the command line; nullopt when the program goes on, otherwise the
// exit status (after help, the version or a usage error).
std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv, const Texts& texts = kEnglish);

}  // namespace tavinor::command_line

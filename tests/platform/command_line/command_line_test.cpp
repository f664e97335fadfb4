// The help CLI11 writes for a program, in English and in Dutch: every
// heading in the program's words, a command's help as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line/command_line.h"

namespace tavinor::command_line {
namespace {

// The help of a small program with a command, as --help writes it.
std::string HelpOf(const Texts& texts, std::vector<const char*> argv) {
  CLI::App app("Een programma.", "demo");
  // Prepare is applied to the bare app, before the option and the command are added.
  Prepare(app, texts);
  // Requiring exactly one command is what makes the usage line end in SUBCOMMAND, or OPDRACHT in
  // Dutch.
  app.require_subcommand(1, 1);
  std::string folder, name;
  app.add_option("--map", folder, "the folder");
  CLI::App* make = app.add_subcommand("maak", "make something");
  make->add_option("NAAM", name, "its name")->required();
  // --help writes to stdout, which is captured so its text can be searched.
  testing::internal::CaptureStdout();
  const std::optional<int> status = Parse(app, static_cast<int>(argv.size()), argv.data(), texts);
  const std::string help = testing::internal::GetCapturedStdout();
  // Parse reports a help request as status 0.
  EXPECT_EQ(status, 0);
  return help;
}

TEST(CommandLineHelp, HeadingsAreInTheProgramsLanguage) {
  struct Case {
    std::vector<const char*> argv;
    std::vector<const char*> english, dutch;
  };
  const Case cases[] = {
      {{"demo", "--help"},
       {"Usage: demo [OPTIONS] SUBCOMMAND", "Options:", "print this help and exit", "Subcommands:"},
       {"Gebruik: demo [OPTIES] OPDRACHT", "Opties:", "deze tekst", "de versie van het programma", "Opdrachten:"}},
      {{"demo", "maak", "--help"},
       {"Usage: demo maak [OPTIONS] NAAM", "Positionals:", "NAAM TEXT REQUIRED", "Options:"},
       {"Gebruik: demo maak [OPTIES] NAAM", "Argumenten:", "NAAM TEXT VERPLICHT", "Opties:"}},
  };
  // None of these English words may appear anywhere in the Dutch help, which catches a heading
  // that was not translated.
  const char* english_only[] = {"Usage", "OPTIONS", "Options", "SUBCOMMAND", "Subcommands", "Positionals", "REQUIRED"};
  for (const Case& c : cases) {
    const std::string english = HelpOf(kEnglish, c.argv), dutch = HelpOf(kDutch, c.argv);
    for (const char* words : c.english) EXPECT_NE(english.find(words), std::string::npos) << words << "\n" << english;
    for (const char* words : c.dutch) EXPECT_NE(dutch.find(words), std::string::npos) << words << "\n" << dutch;
    for (const char* words : english_only) EXPECT_EQ(dutch.find(words), std::string::npos) << words << "\n" << dutch;
  }
}

TEST(CommandLineHelp, SayFillsEveryPlaceholder) {
  EXPECT_EQ(Say("unknown command '{word}' ({commands})", {{"word", "x"}, {"commands", "a, b"}}),
            "unknown command 'x' (a, b)");
  // Substituted text is not scanned again, so a value that itself looks like a placeholder stays
  // literal, and each occurrence of a placeholder is filled.
  EXPECT_EQ(Say("{word} {word}", {{"word", "{word}"}}), "{word} {word}");  // a value is never read again
}

}  // namespace
}  // namespace tavinor::command_line

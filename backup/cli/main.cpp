// tavinorbackup-cli: the backup tool's commands for scripts and scheduled
// backups. Messages go to standard error in the tool's own texts; questions
// are answered by --yes; the exit status says whether the command succeeded.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "backup/cli/clipboard.h"
#include "backup/cli/terminal_progress.h"
#include "backup/core/backup_tool.h"
#include "backup/core/errors.h"
#include "backup/core/folders.h"
#include "platform/command_line/command_line.h"
#include "platform/json/writer.h"
#include "platform/random/random_source.h"
#include "platform/ui/message_service.h"

namespace {

namespace fs = std::filesystem;
using namespace tavinor;

// Exit statuses for the commands. Help, version and usage errors take their status from
// command_line::Parse instead.
constexpr int kSucceeded = 0;
constexpr int kFailed = 1;

// Printed after every yes/no question when --yes is absent. In that case the handler in main
// answers with ui::SafeAnswer for the message's buttons.
constexpr const char* kAnswerYesHint =
    "Het antwoord was Nee; geef --yes mee om deze vraag met Ja te beantwoorden.\n";

// The formatter installed in Parse returns this fixed text for every help request. Keep it in step
// with the options and subcommands that Parse registers.
constexpr const char* kUsageText = R"(gebruik: tavinorbackup-cli [opties] opdracht [argument]

Maakt, toont, zet terug, verwijdert en verstuurt backups van de gegevens van het
Tavinor-salarisprogramma, zoals het venster Tavinor Backup dat doet.

opdrachten:
  list [--json]      de backups in de backupmap, elk met zijn kleur: lime (een backup
                     van deze administratie), olive (van een ander programma of jaar)
                     of red (geen backup van deze soort); met --json als JSON-lijst
                     met name, date, size, colour en meaning per backup
  make [FILE]        maak een backup in FILE (".zip" komt erbij als het ontbreekt), of
                     onder de voorgestelde naam in de backupmap; een bestaand archief
                     wordt aangevuld met nieuwere bestanden
  restore NAME       zet backup NAME uit de backupmap terug over de huidige gegevens
                     (alle bestanden of geen)
  restore-file PATH  zet de backup op PATH terug en maak zijn map de backupmap
  delete NAME        verwijder backup NAME uit de backupmap
  send NAME          stuur backup NAME naar de helpdesk; de code wordt getoond en, met
                     een beeldscherm, op het klembord gezet (wl-copy of xclip)
  fetch CODE         haal de backup met deze code op bij de helpdesk, als CODE.zip in
                     de backupmap (alleen bewaard als het een zip-archief is)
  email NAME         maak een e-mail aan de helpdesk met backup NAME als bijlage
                     (xdg-email); mislukt als het mailprogramma hem niet kan openen

NAME is de kale bestandsnaam van een backup in de backupmap, zoals list hem toont.

opties:
  --program-dir DIR  de map van het salarisprogramma (standaard: de map van dit
                     programma als het salarisprogramma daar staat, anders de
                     instelling Path)
  --server URL       de backupdienst van de helpdesk (standaard: de instelling
                     HelpdeskUrl)
  -y, --yes          beantwoord de vragen van restore en delete met Ja, en ook het
                     vervangen van een eerdere CODE.zip bij fetch (anders Nee)
  -q, --quiet        geen voortgang tijdens make, restore, send en fetch (die staat
                     alleen op standaardfout als dat een terminal is)
  -h, --help         deze tekst
  --version          de versie van het programma

Een optie met waarde mag ook als --optie=waarde.

Afsluitstatus: 0 als de opdracht zijn werk deed, 1 als hij geweigerd werd of
mislukte, 2 bij verkeerd gebruik. Instellingen: $TAVINOR_BACKUP_SETTINGS of
~/.config/tavinor/backup.ini.
)";

// Answers the tool's dialogs from the command line.
class CommandLineInteraction : public backup::Interaction {
 public:
  // RunCommand fills these from the operand before calling the tool: save_file for make, open_file
  // for restore-file, text for fetch. When left unset, the matching dialog returns nullopt, except
  // ChooseSaveFile, which falls back to the proposed name.
  std::optional<fs::path> save_file, open_file;
  std::optional<std::string> text;

  // A FILE operand is made absolute against the current directory. Otherwise the tool's proposed
  // name in the given folder is used, so this never returns nullopt.
  std::optional<fs::path> ChooseSaveFile(const fs::path& folder, const std::string& proposed) override {
    if (save_file) return fs::absolute(*save_file);
    return fs::path(folder) / proposed;
  }
  std::optional<fs::path> ChooseOpenFile(const fs::path&) override { return open_file; }
  // A folder cannot be chosen from the command line. Returning nullopt makes
  // BackupTool::ChooseOtherFolder fail as a cancel, with an empty error.
  std::optional<fs::path> ChooseFolder(const fs::path&) override { return std::nullopt; }
  std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&) override {
    // Returns the fetch operand whatever the prompt says, or nullopt when RunCommand set none.
    return text;
  }
  // The code goes to standard output for scripts, and on the clipboard where there is a display.
  bool SetClipboard(const std::string& code) override {
    // The code is printed and flushed before the clipboard program runs. A script reading standard
    // output gets it even when the clipboard fails, and the return value reports only the
    // clipboard.
    std::printf("%s\n", code.c_str());
    std::fflush(stdout);
    return backup::CopyToDesktopClipboard(code);
  }
  ui::Answer Show(const ui::Message& message) override {
    // Each shown text is kept so that RunCommand can avoid printing last_error a second time.
    shown_.push_back(message.text);
    return Interaction::Show(message);
  }
  bool WasShown(const std::string& said) const {
    // Exact text comparison: a message that differs by even one character counts as not shown.
    return std::find(shown_.begin(), shown_.end(), said) != shown_.end();
  }
  // Progress is drawn only when asked for (a terminal, no --quiet).
  void ShowProgress(const char* label, backup::TerminalProgress::Unit unit) {
    // Replaces any earlier line. RunCommand calls this only when standard error is a terminal and
    // --quiet is absent; otherwise Progress and EndProgress do nothing.
    progress_.emplace(stderr, label, unit);
  }
  void Progress(backup::ProgressMeter, uint64_t done, uint64_t total) override {
    // The meter kind is ignored: each command draws one line.
    if (progress_) progress_->Update(done, total);
  }
  void EndProgress() {
    if (progress_) progress_->End();
  }

 private:
  std::optional<backup::TerminalProgress> progress_;
  std::vector<std::string> shown_;
};

// The parsed command line. command is set by the callback of the subcommand that matched, and
// operand stays empty when none was given.
struct Arguments {
  std::string command;
  std::string operand;
  std::string program_dir;
  std::string server;
  bool yes = false;
  bool quiet = false;
  bool json = false;
};

// The command line, or the exit status when the program is done with it
// (help, version, a usage error).
std::variant<Arguments, int> Parse(int argc, char** argv) {
  Arguments args;
  CLI::App app("", "tavinorbackup-cli");
  command_line::Prepare(app, command_line::kDutch);
  // Every help request, for the app or a subcommand, prints kUsageText instead of generated help.
  app.formatter_fn([](const CLI::App*, const std::string&, CLI::AppFormatMode) { return std::string(kUsageText); });
  app.add_option("--program-dir", args.program_dir);
  app.add_option("--server", args.server);
  app.add_flag("-y,--yes", args.yes);
  app.add_flag("-q,--quiet", args.quiet);
  // Exactly one command must be given.
  app.require_subcommand(1, 1);
  app.fallthrough();  // the options above may also follow the command
  struct Command {
    const char* name;
    const char* operand;  // nullptr: none
    bool required;
  };
  // Each command with the name of its operand and whether the operand must be given. Only list has
  // none, and only make's is optional.
  for (const Command& command : {Command{"list", nullptr, false}, Command{"make", "FILE", false},
                                 Command{"restore", "NAME", true}, Command{"restore-file", "PATH", true},
                                 Command{"delete", "NAME", true}, Command{"send", "NAME", true},
                                 Command{"fetch", "CODE", true}, Command{"email", "NAME", true}}) {
    CLI::App* sub = app.add_subcommand(command.name);
    // The name is copied into the lambda as a string because the table entry is a temporary that
    // is gone when the callback runs after parsing.
    sub->callback([&args, name = std::string(command.name)] { args.command = name; });
    if (command.operand) {
      // Every command binds the same args.operand. This is sound because only one subcommand is
      // accepted.
      CLI::Option* operand = sub->add_option(command.operand, args.operand);
      if (command.required) operand->required();
    }
    // --json is added only to list.
    if (std::string(command.name) == "list") sub->add_flag("--json", args.json);
  }
  // A value means help, version or a usage error has been handled, and main exits with it.
  if (const std::optional<int> status = command_line::Parse(app, argc, argv, command_line::kDutch)) return *status;
  return args;
}

// The file's modification time as local ISO 8601 ("2026-12-13T18:40:28").
std::string LocalTime(const fs::file_time_type& written) {
  // The file clock is converted to the system clock, then to time_t, then to local broken-down
  // time. The 32-byte buffer holds the 19 characters plus the terminator.
  const auto since_epoch = std::chrono::file_clock::to_sys(written);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(since_epoch);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The list for scripts: per backup its name, date, size in bytes, colour and
// what the colour means. Date and size are null for a file that cannot be read.
std::string BackupListJson(const backup::BackupTool& tool) {
  using tavinor::json::JsonWriter;
  JsonWriter list(JsonWriter::Layout::Indented, JsonWriter::Form::Pointed);
  list.BeginArray();
  for (const std::string& name : tool.ListBackups()) {
    const backup::LineColour colour = tool.ColourOf(name);
    const fs::path file = fs::path(tool.Backuppath()) / name;
    // Each query has its own error code. A file whose size can be read but whose date cannot still
    // gets its size, and the reverse.
    std::error_code date_failed, size_failed;
    const fs::file_time_type written = fs::last_write_time(file, date_failed);
    const uintmax_t bytes = fs::file_size(file, size_failed);
    // Members in the order of their names, as the list has always had them.
    list.BeginObject();
    list.PlainKey("colour");
    list.String(backup::ColourName(colour));
    list.PlainKey("date");
    if (date_failed) {
      list.Null();
    } else {
      list.String(LocalTime(written));
    }
    list.PlainKey("meaning");
    list.String(backup::ColourMeaning(colour));
    list.PlainKey("name");
    list.String(name);
    list.PlainKey("size");
    if (size_failed) {
      list.Null();
    } else {
      list.UnsignedInteger(bytes);
    }
    list.EndObject();
  }
  list.EndArray();
  return list.Take();
}

int RunCommand(backup::BackupTool& tool, CommandLineInteraction& ui, const Arguments& args) {
  const std::string& command = args.command;
  const std::string& operand = args.operand;
  // list reports success even for a missing folder, which simply yields no lines, and it shows no
  // progress.
  if (command == "list") {
    if (args.json) {
      std::printf("%s\n", BackupListJson(tool).c_str());
      return kSucceeded;
    }
    // Escape codes are used only on a terminal, so piped output stays plain "colour<TAB>name"
    // lines.
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    for (const std::string& line : tool.ListBackups()) {
      const backup::LineColour colour = tool.ColourOf(line);
      // Green for lime, yellow for olive, red for anything else.
      const char* start = !terminal                              ? ""
                          : colour == backup::LineColour::Lime  ? "\033[32m"
                          : colour == backup::LineColour::Olive ? "\033[33m"
                                                                : "\033[31m";
      std::printf("%s\t%s%s%s\n", backup::ColourName(colour), start, line.c_str(),
                  terminal ? "\033[0m" : "");
    }
    return kSucceeded;
  }
  // Progress only for a person watching: a terminal, and not silenced.
  if (!args.quiet && ::isatty(STDERR_FILENO) != 0) {
    using Unit = backup::TerminalProgress::Unit;
    // WriteBackup reports 0 to 1000, so Fraction shows it as a percentage.
    if (command == "make") ui.ShowProgress("Backup maken", Unit::Fraction);  // counted in thousandths
    if (command == "restore" || command == "restore-file") ui.ShowProgress("Terugzetten", Unit::Bytes);
    if (command == "send") ui.ShowProgress("Versturen", Unit::Bytes);
    if (command == "fetch") ui.ShowProgress("Ophalen", Unit::Bytes);
  }
  // done stays false unless a branch sets it. Parse accepts only the command names tested below.
  bool done = false;
  if (command == "make") {
    // Without an operand, save_file stays unset and the backup gets the proposed name in the
    // backup folder.
    if (!operand.empty()) ui.save_file = operand;
    done = tool.Make(ui);
  } else if (command == "restore") {
    // The operand always becomes an engaged optional here. An unusable name is refused by
    // BackupFile.
    done = tool.RestoreSelected(ui, operand);
  } else if (command == "restore-file") {
    ui.open_file = operand;
    done = tool.RestoreFromElsewhere(ui);
  } else if (command == "delete") {
    done = tool.DeleteSelected(ui, operand);
  } else if (command == "send") {
    done = tool.SendToHelpdesk(ui, operand);
  } else if (command == "fetch") {
    ui.text = operand;
    done = tool.FetchFromHelpdesk(ui);
  } else if (command == "email") {
    done = tool.Email(ui, operand);
  }
  // The progress line is ended before any error text, so the error starts on a line of its own.
  ui.EndProgress();
  // Failures that the window would not show still need saying here.
  if (!done && !tool.last_error().empty() && !ui.WasShown(tool.last_error())) {
    std::fprintf(stderr, "tavinorbackup-cli: %s\n", tool.last_error().c_str());
  }
  return done ? kSucceeded : kFailed;
}

}  // namespace

// Parsing comes first, then the message handler, then the tool options. SetUp must run before
// Activate, and only then the command. Any exception from the tool becomes exit status 1 with its
// text.
int main(int argc, char** argv) {
  const std::variant<Arguments, int> parsed = Parse(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Arguments& args = std::get<Arguments>(parsed);
  random::Randomize();

  const bool yes = args.yes;
  // Every message goes to standard error. A question is answered Yes only with --yes; otherwise it
  // gets SafeAnswer and the hint, and other messages also get SafeAnswer.
  ui::InstallHandler([yes](const ui::Message& message) {
    std::fprintf(stderr, "%s\n", message.text.c_str());
    const bool question = message.buttons == ui::Buttons::YesNo ||
                          message.buttons == ui::Buttons::YesNoCancel;
    if (question && !yes) std::fputs(kAnswerYesHint, stderr);
    return question && yes ? ui::Answer::Yes : ui::SafeAnswer(message.buttons);
  });

  backup::ToolOptions options;
  options.executable_name = backup::OwnExecutableName();
  // When OwnExecutableName yields nothing, the file name from argv[0] is used. The constructor
  // derives the payroll key from this name.
  if (options.executable_name.empty()) options.executable_name = fs::path(argv[0]).filename().string();
  // --program-dir wins. Otherwise DefaultProgramFolder is called with an empty settings path,
  // which makes it use the default settings file.
  options.program_folder = args.program_dir.empty()
                               ? backup::BackupTool::DefaultProgramFolder(options.executable_name, {})
                               : fs::path(args.program_dir);
  options.helpdesk_url = args.server;

  CommandLineInteraction ui;
  try {
    backup::BackupTool tool(options);
    tool.SetUp(ui);
    // Only MustClose stops here. With PayrollBusy the command still runs, and make and restore
    // refuse it through their own TavRunning check.
    if (tool.Activate(ui) == backup::Activation::MustClose) {
      std::fprintf(stderr, "tavinorbackup-cli: het programma \"%s\" staat niet in de map \"%s\".\n",
                   tool.payroll_key().c_str(), tool.program_folder().c_str());
      return kFailed;
    }
    return RunCommand(tool, ui, args);
  } catch (const std::exception& error) {
    // The progress line is closed before the message so the message starts on its own line.
    ui.EndProgress();
    std::fprintf(stderr, "tavinorbackup-cli: %s\n", error.what());
    return kFailed;
  }
}

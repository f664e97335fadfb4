// tavinorbackup-cli: the backup tool's commands for scripts and scheduled
// backups. Messages go to standard error in the tool's own texts; questions
// are answered by --yes; the exit status says whether the command succeeded.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/cli/clipboard.h"
#include "backup/core/backup_tool.h"
#include "backup/core/errors.h"
#include "backup/core/folders.h"
#include "platform/random/random_source.h"
#include "platform/ui/message_service.h"

namespace {

namespace fs = std::filesystem;
using namespace tavinor;

constexpr int kSucceeded = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kAnswerYesHint =
    "Het antwoord was Nee; geef --yes mee om deze vraag met Ja te beantwoorden.\n";

constexpr const char* kUsageText = R"(usage: tavinorbackup-cli [options] command [argument]

Makes, lists, restores, deletes and transfers backups of the Tavinor payroll
data, like the Tavinor Backup window does.

commands:
  list               the backups in the backup folder, each with its colour:
                     lime (a backup of this payroll program), olive (of another
                     program or year) or red (no backup of this kind)
  make [FILE]        make a backup into FILE (".zip" is added when missing), or
                     under the proposed name in the backup folder; an existing
                     archive is extended with newer files
  restore NAME       restore backup NAME of the backup folder over the current data
                     (all files or none)
  restore-file PATH  restore the backup at PATH and make its folder the backup folder
  delete NAME        delete backup NAME of the backup folder
  send NAME          upload backup NAME to the helpdesk; the code is printed and,
                     with a display, put on the clipboard (wl-copy or xclip)
  fetch CODE         fetch the backup with this code from the helpdesk into the
                     backup folder as CODE.zip (kept only when it is a zip archive)
  email NAME         compose an e-mail to the helpdesk with backup NAME attached
                     (xdg-email); fails when the mail program cannot open it

NAME is the bare file name of a backup in the backup folder, as list shows it.

options:
  --program-dir DIR  the folder of the payroll program (default: this program's folder
                     when the payroll program is there, else the Path setting)
  --server URL       the helpdesk backup service (default: the HelpdeskUrl setting)
  --yes              answer Yes to the questions of restore and delete, and to
                     replacing an earlier CODE.zip on fetch (else No)
  --help             this text

Exit status: 0 when the command did its work, 1 when it was refused or failed,
2 for a usage error. Settings: $TAVINOR_BACKUP_SETTINGS or
~/.config/tavinor/backup.ini.
)";

// Answers the tool's dialogs from the command line.
class CommandLineInteraction : public backup::Interaction {
 public:
  std::optional<fs::path> save_file, open_file;
  std::optional<std::string> text;

  std::optional<fs::path> ChooseSaveFile(const fs::path& folder, const std::string& proposed) override {
    if (save_file) return fs::absolute(*save_file);
    return fs::path(folder) / proposed;
  }
  std::optional<fs::path> ChooseOpenFile(const fs::path&) override { return open_file; }
  std::optional<fs::path> ChooseFolder(const fs::path&) override { return std::nullopt; }
  std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&) override {
    return text;
  }
  // The code goes to standard output for scripts, and on the clipboard where there is a display.
  bool SetClipboard(const std::string& code) override {
    std::printf("%s\n", code.c_str());
    std::fflush(stdout);
    return backup::CopyToDesktopClipboard(code);
  }
  ui::Answer Show(const ui::Message& message) override {
    shown_.push_back(message.text);
    return Interaction::Show(message);
  }
  bool WasShown(const std::string& said) const {
    return std::find(shown_.begin(), shown_.end(), said) != shown_.end();
  }
  void Progress(backup::ProgressMeter meter, uint64_t done, uint64_t total) override {
    if (!terminal_ || total == 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == last_percent_) return;
    last_percent_ = percent;
    const char* label = meter == backup::ProgressMeter::Zip ? "Bezig" : "Overdracht";
    std::fprintf(stderr, "\r%s: %3d%%", label, percent);
    if (percent >= 100) EndProgress();
  }
  void EndProgress() {
    if (last_percent_ >= 0) std::fputc('\n', stderr);
    last_percent_ = -1;
  }

 private:
  bool terminal_ = ::isatty(STDERR_FILENO) != 0;
  int last_percent_ = -1;
  std::vector<std::string> shown_;
};

struct Arguments {
  std::string command;
  std::vector<std::string> operands;
  std::string program_dir;
  std::string server;
  bool yes = false;
  bool help = false;
};

std::optional<Arguments> Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      args.help = true;
    } else if (arg == "--yes" || arg == "-y") {
      args.yes = true;
    } else if ((arg == "--program-dir" || arg == "--server") && i + 1 < argc) {
      (arg == "--server" ? args.server : args.program_dir) = argv[++i];
    } else if (arg.rfind("--program-dir=", 0) == 0) {
      args.program_dir = arg.substr(14);
    } else if (arg.rfind("--server=", 0) == 0) {
      args.server = arg.substr(9);
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "tavinorbackup-cli: unknown option %s\n", arg.c_str());
      return std::nullopt;
    } else if (args.command.empty()) {
      args.command = arg;
    } else {
      args.operands.push_back(arg);
    }
  }
  return args;
}

// How many operands each command takes: {minimum, maximum}.
std::optional<std::pair<size_t, size_t>> OperandCount(const std::string& command) {
  if (command == "list") return std::pair<size_t, size_t>{0, 0};
  if (command == "make") return std::pair<size_t, size_t>{0, 1};
  for (const char* one : {"restore", "restore-file", "delete", "send", "fetch", "email"}) {
    if (command == one) return std::pair<size_t, size_t>{1, 1};
  }
  return std::nullopt;
}

int RunCommand(backup::BackupTool& tool, CommandLineInteraction& ui, const Arguments& args) {
  const std::string& command = args.command;
  const std::string operand = args.operands.empty() ? std::string() : args.operands[0];
  if (command == "list") {
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    for (const std::string& line : tool.ListBackups()) {
      const backup::LineColour colour = tool.ColourOf(line);
      const char* start = !terminal                              ? ""
                          : colour == backup::LineColour::Lime  ? "\033[32m"
                          : colour == backup::LineColour::Olive ? "\033[33m"
                                                                : "\033[31m";
      std::printf("%s\t%s%s%s\n", backup::ColourName(colour), start, line.c_str(),
                  terminal ? "\033[0m" : "");
    }
    return kSucceeded;
  }
  bool done = false;
  if (command == "make") {
    if (!operand.empty()) ui.save_file = operand;
    done = tool.Make(ui);
  } else if (command == "restore") {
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
  ui.EndProgress();
  // Failures that the window would not show still need saying here.
  if (!done && !tool.last_error().empty() && !ui.WasShown(tool.last_error())) {
    std::fprintf(stderr, "tavinorbackup-cli: %s\n", tool.last_error().c_str());
  }
  return done ? kSucceeded : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Arguments> parsed = Parse(argc, argv);
  if (!parsed) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  const Arguments& args = *parsed;
  if (args.help) {
    std::fputs(kUsageText, stdout);
    return kSucceeded;
  }
  const auto counts = OperandCount(args.command);
  if (!counts || args.operands.size() < counts->first || args.operands.size() > counts->second) {
    if (!args.command.empty() && !counts) {
      std::fprintf(stderr, "tavinorbackup-cli: unknown command %s\n", args.command.c_str());
    }
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  random::Randomize();

  const bool yes = args.yes;
  ui::InstallHandler([yes](const ui::Message& message) {
    std::fprintf(stderr, "%s\n", message.text.c_str());
    const bool question = message.buttons == ui::Buttons::YesNo ||
                          message.buttons == ui::Buttons::YesNoCancel;
    if (question && !yes) std::fputs(kAnswerYesHint, stderr);
    return question && yes ? ui::Answer::Yes : ui::SafeAnswer(message.buttons);
  });

  backup::ToolOptions options;
  options.executable_name = backup::OwnExecutableName();
  if (options.executable_name.empty()) options.executable_name = fs::path(argv[0]).filename().string();
  options.program_folder = args.program_dir.empty()
                               ? backup::BackupTool::DefaultProgramFolder(options.executable_name, {})
                               : fs::path(args.program_dir);
  options.helpdesk_url = args.server;

  CommandLineInteraction ui;
  try {
    backup::BackupTool tool(options);
    tool.SetUp(ui);
    if (tool.Activate(ui) == backup::Activation::MustClose) {
      std::fprintf(stderr, "tavinorbackup-cli: het programma \"%s\" staat niet in de map \"%s\".\n",
                   tool.payroll_key().c_str(), tool.program_folder().c_str());
      return kFailed;
    }
    return RunCommand(tool, ui, args);
  } catch (const std::exception& error) {
    ui.EndProgress();
    std::fprintf(stderr, "tavinorbackup-cli: %s\n", error.what());
    return kFailed;
  }
}

#pragma once
// The backup tool's state and commands, without any window: the folder set-up
// at start and activation, making, listing, restoring and deleting backups,
// another backup folder, and the helpdesk transfer (send, fetch, e-mail).
// Every command asks and tells through an Interaction.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/core/backup_list.h"
#include "backup/core/interaction.h"
#include "backup/core/settings.h"
#include "platform/remoting/http_channel.h"

namespace tavinor::backup {

// What the window does after its activation set-up.
enum class Activation {
  Ready,        // the data folder is known; commands may run
  PayrollBusy,  // the payroll program runs; nothing was done
  MustClose,    // the payroll program is not installed here: the warning was shown
};

// Which list commands the window enables. They follow the selection only when
// the list is clicked or its pop-up menu opens; a refresh leaves them alone.
struct CommandStates {
  bool restore_selected = false;  // tool bar button and menu item "Backup uit lijst &terugzetten"
  bool email = false;             // tool bar button and pop-up item "E-mail"
  bool send_to_helpdesk = false;  // menu item "Verzend backup aan helpdesk"
  bool delete_selected = false;   // pop-up item "Verwijderen"
};
inline CommandStates StatesFor(bool line_selected) {
  return CommandStates{line_selected, line_selected, line_selected, line_selected};
}

struct ToolOptions {
  // The folder of the backup tool (and of the payroll program), with or without '/'.
  std::filesystem::path program_folder;
  // The backup tool's own executable name ("tavinorbackup", "tavinorbackup-cli").
  std::string executable_name;
  // The settings file; BackupSettings::DefaultFile() when empty.
  std::filesystem::path settings_file;
  // The running test; a scan of `process_table` when empty.
  std::function<bool()> payroll_running;
  std::filesystem::path process_table = "/proc";
  // The helpdesk service; the HelpdeskUrl setting when empty.
  std::string helpdesk_url;
  remoting::ChannelOptions channel;
  // The e-mail program; "xdg-email" from the PATH when empty.
  std::string mail_program;
};

class BackupTool {
 public:
  // Derives the payroll key; nothing else happens until SetUp.
  explicit BackupTool(ToolOptions options);

  // Folder set-up when the window is created: records Path when the payroll
  // executable is next to us, else leaves PadString at "****"; establishes
  // and stores the backup folder; reads Spanning. Asks for a list refresh.
  void SetUp(Interaction& ui);
  // Folder set-up when the window is activated (the data folder, once).
  Activation Activate(Interaction& ui);
  // Writes Spanning (when the window closes).
  void Close();

  // True when the payroll program is running. When the process table cannot
  // be read, says so ("Error: Could not obtain process window hook from
  // system.") and answers what was found.
  bool TavRunning() const;

  // Make a backup. True when it was written; false when stopped, cancelled
  // or failed (then last_error() says why; the window shows nothing).
  bool Make(Interaction& ui);
  // Restore the backup of the list named `selected` (nothing = no selection).
  // All or nothing: every entry is written to a temporary file first and the
  // files are replaced only when all of them are complete. An archive that
  // cannot be opened or extracted throws BackupError (the window hands it to
  // the crash reporter); the data is then as it was.
  bool RestoreSelected(Interaction& ui, const std::optional<std::string>& selected);
  // Restore a backup chosen anywhere.
  bool RestoreFromElsewhere(Interaction& ui);
  // Delete the backup of the list named `selected`.
  bool DeleteSelected(Interaction& ui, const std::optional<std::string>& selected);
  // Choose another backup folder.
  bool ChooseOtherFolder(Interaction& ui);

  // Upload the selected backup to the helpdesk; the code goes to the clipboard.
  bool SendToHelpdesk(Interaction& ui, const std::optional<std::string>& selected);
  // Fetch a backup from the helpdesk by the code the user enters.
  bool FetchFromHelpdesk(Interaction& ui);
  // Compose an e-mail to the helpdesk with the selected backup attached.
  bool Email(Interaction& ui, const std::optional<std::string>& selected);

  // The list of backups in the backup folder, and the colour of a line.
  std::vector<std::string> ListBackups() const;
  LineColour ColourOf(const std::string& line) const;

  // The backup folder the commands use, read afresh from the settings.
  std::string Backuppath() const { return settings_.Backuppath(); }
  const std::string& payroll_key() const { return payroll_key_; }
  const std::string& pad_string() const { return pad_string_; }
  const std::string& zip_path() const { return zip_path_; }
  const std::string& program_folder() const { return program_folder_; }
  const BackupSettings& settings() const { return settings_; }
  bool spanning() const { return spanning_; }
  void set_spanning(bool on) { spanning_ = on; }
  // Why the last command failed; empty after success.
  const std::string& last_error() const { return last_error_; }

  // The payroll program's folder when none is given: this program's own
  // when the payroll program stands in it, else the one the settings
  // remember (Path) when the payroll program is still there, else our own
  // (the set-up then says the payroll program is missing). An installed
  // tool lives in bin/, without the payroll program beside it.
  static std::filesystem::path DefaultProgramFolder(const std::string& executable_name,
                                                    const std::filesystem::path& settings_file);

  // "Backup 2012 gemaakt op 13-12-2026 om 18.40.28.zip", from the clock.
  static std::string ProposedFileName();
  // "Backup gemaakt op 13-12-2026 om 18.40.28" CR LF payroll key, as UTF-8.
  std::string ArchiveComment() const;

 private:
  ui::Answer Tell(Interaction& ui, const std::string& text, ui::Icon icon,
                  ui::Buttons buttons = ui::Buttons::Ok) const;
  bool WriteBackup(Interaction& ui, const std::filesystem::path& archive);
  // The file of a backup named on the list or the command line: a bare file
  // name in the backup folder. Anything else is refused with a warning.
  std::optional<std::filesystem::path> BackupFile(Interaction& ui, const std::string& name);
  // Checks for afdel_functie.dbf; shows the warning when missing.
  bool IsRestorable(Interaction& ui, const std::filesystem::path& archive);
  // Extracts the data and program files, all or nothing; false (after the
  // warning) when an entry would land outside its folder or the disk lacks
  // room. Throws BackupError when reading or writing fails; then no file has
  // changed.
  bool Extract(Interaction& ui, const std::filesystem::path& archive);
  bool Fail(const std::string& why);

  ToolOptions options_;
  std::string payroll_key_;
  std::string program_folder_;
  BackupSettings settings_;
  std::string pad_string_;
  std::string zip_path_;
  bool data_folder_set_ = false;
  bool spanning_ = false;
  std::string last_error_;
};

// The date and time as the backup names and comments show them: "d-M-yyyy"
// and "H.mm.ss" (the payroll program's Dutch formats with "-" and ".").
std::string FormatBackupDate(int year, int month, int day);
std::string FormatBackupTime(int hour, int minute, int second);

}  // namespace tavinor::backup

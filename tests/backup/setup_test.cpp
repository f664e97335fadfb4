// Start-up of the backup tool: the payroll key, the folder set-up and its
// settings, the running test, and the list with its colours.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "backup/core/folders.h"
#include "backup/core/running.h"
#include "backup/core/texts.h"
#include "backup/core/zip_archive.h"
#include "backup_fixture.h"
#include "platform/remoting/ansi_text.h"

// Declared here so that posix_spawn can hand the test's own environment to each started child.
extern char** environ;

namespace tavinor::backup::testing {
namespace {

// The cases expect every "backup" in any letter case to drop out, the rest to keep its own case
// and extension, a "-cli" ending to go as well, and a name without "backup" to stay as it is.
TEST(backup_Folders, PayrollKeyIsTheExecutableNameWithoutBackup) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tavinorbackup", "tavinor"},
      {"tavinorbackup-cli", "tavinor"},
      {"TavinorBACKUP2011.exe", "Tavinor2011.exe"},
      {"backuptavinorBackup", "tavinor"},
      {"tavinor", "tavinor"},
  };
  for (const auto& [executable, key] : cases) {
    EXPECT_EQ(PayrollKeyFor(executable), key) << executable;
  }
}

// The whole name must match the mask, in any letter case: a trailing ".bak" is not taken, and a
// name that is only ".fpt" is not taken by "*.fpt".
TEST(backup_Folders, MasksIgnoreLetterCase) {
  EXPECT_TRUE(MatchesMask("MEMO.FPT", "*.fpt"));
  EXPECT_TRUE(MatchesMask("NX2007.INI", "nx2007.ini"));
  EXPECT_FALSE(MatchesMask("x.fpt.bak", "*.fpt"));
  EXPECT_FALSE(MatchesMask(".fpt", "*.fpt"));
}

TEST_F(BackupFixture, backup_FirstRunStoresThePathsAndCreatesTheBackupFolder) {
  // The backup folder is removed first, so the test can check that SetUp makes it.
  fs::remove_all(backups_);
  BackupTool tool = MakeTool();
  tool.SetUp(ui_);
  EXPECT_EQ(tool.pad_string(), program_.string() + "/");
  EXPECT_EQ(tool.settings().Read("Path"), program_.string() + "/");
  EXPECT_EQ(tool.Backuppath(), backups_.string() + "/");
  EXPECT_TRUE(fs::is_directory(backups_));
  EXPECT_EQ(tool.settings().KeyPath(), "Software/Tavinor Backup 2012/tavinor");
  EXPECT_NE(ReadFile(settings_file_).find("Backuppath"), std::string::npos);

  // Activating again and again names the data folder once.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tool.Activate(ui_), Activation::Ready);
  // Only after activation does pad_string point at the data folder; three activations in a row
  // must leave it the same as one, not add the data folder again and again.
  EXPECT_EQ(tool.pad_string(), data_.string() + "/");
  EXPECT_EQ(ui_.folders_shown.back(), backups_.string() + "/");
  EXPECT_TRUE(messages_.messages().empty());

  // The window's hidden menu item is carried over in Spanning.
  tool.set_spanning(true);
  tool.Close();
  EXPECT_EQ(tool.settings().Read("Spanning"), "1");
  // A fresh tool reports false even though "1" is stored, because the setting is read in SetUp.
  EXPECT_TRUE(MakeTool().spanning() == false);  // read at SetUp, not before
  BackupTool again = MakeTool();
  again.SetUp(ui_);
  EXPECT_TRUE(again.spanning());
}

TEST_F(BackupFixture, backup_WithoutThePayrollProgramTheWindowClosesAndNothingIsStored) {
  fs::remove(program_ / "tavinor");
  BackupTool tool = MakeTool();
  tool.SetUp(ui_);
  // kNotFound marks the folder that could not be found; Activate then asks the window to close
  // rather than go on.
  EXPECT_EQ(tool.pad_string(), kNotFound);
  EXPECT_EQ(tool.Activate(ui_), Activation::MustClose);
  ASSERT_EQ(messages_.messages().size(), 1u);
  const ui::Message& message = messages_.messages()[0];
  EXPECT_EQ(message.caption, "Tavinor Backup 2012");
  EXPECT_EQ(message.text, texts::kRegistryMissing);
  EXPECT_EQ(message.icon, ui::Icon::Warning);
  // Read with a default returns that default when no value was ever written, which shows that
  // neither path was stored.
  EXPECT_EQ(tool.settings().Read("Path", "missing"), "missing");
  EXPECT_EQ(tool.settings().Read("Backuppath", "missing"), "missing");
}

TEST_F(BackupFixture, backup_WhileThePayrollProgramRunsActivationWaits) {
  BackupTool tool = MakeTool();
  tool.SetUp(ui_);
  // The fixture's flag stands for a running payroll program; Activate stops at PayrollBusy and
  // leaves pad_string at the program folder.
  payroll_running_ = true;
  EXPECT_EQ(tool.Activate(ui_), Activation::PayrollBusy);
  EXPECT_EQ(tool.pad_string(), program_.string() + "/");
  // Making and restoring both refuse while it runs, each with its own message in call order, and
  // no file name is proposed.
  ASSERT_FALSE(tool.Make(ui_));
  ASSERT_FALSE(tool.RestoreSelected(ui_, "x.zip"));
  EXPECT_EQ(messages_.texts(), (std::vector<std::string>{texts::kCloseBeforeMake,
                                                         texts::kCloseBeforeRestore}));
  EXPECT_TRUE(ui_.proposed_names.empty());
}

// Starts a copy of `sleep` under the given name; returns its process id.
pid_t StartNamed(const fs::path& folder, const std::string& name) {
  const fs::path program = folder / name;
  // A copy of sleep under the given name makes a process with that name in the process table for
  // about thirty seconds.
  fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
  std::string path = program.string(), seconds = "30";
  char* argv[] = {path.data(), seconds.data(), nullptr};
  pid_t pid = 0;
  // The result is checked, not asserted, so a failed spawn still returns a pid of zero.
  EXPECT_EQ(::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
  return pid;
}

// Reaping with waitpid after SIGTERM keeps the ended child out of the process table, so later
// checks do not see it.
void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

TEST_F(BackupFixture, backup_RunningTestSeesThePayrollProgramButNotTheBackupTool) {
  // The state before is kept because a payroll program may already run on the machine; the backup
  // tool's own name contains the payroll key and must not change it.
  const bool before = IsPayrollRunning();
  const pid_t tool = StartNamed(root_, "tavinorbackup-cli");
  // The pause gives the child time to start under its new name before the table is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(IsPayrollRunning(), before);
  const pid_t payroll = StartNamed(root_, "tavinor");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(IsPayrollRunning());
  Stop(payroll);
  Stop(tool);
}

TEST_F(BackupFixture, backup_AnUnreadableProcessTableIsReported) {
  ToolOptions options;
  options.program_folder = program_;
  options.executable_name = "tavinorbackup";
  options.settings_file = settings_file_;
  // A process table folder that does not exist makes the running test fail; it answers false and
  // shows one plain message with an OK button.
  options.process_table = root_ / "no-proc";
  BackupTool tool(options);
  EXPECT_FALSE(tool.TavRunning());
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text, "Error: Could not obtain process window hook from system.");
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::None);
  EXPECT_EQ(messages_.messages()[0].buttons, ui::Buttons::Ok);
}

// An archive with the given entries and comment, written with the core's own writer.
void MakeArchive(const fs::path& archive, const std::vector<std::string>& entries,
                 const std::string& comment) {
  // The entries are written to a scratch folder beside the archive, added from there, and the
  // folder is removed only after Commit.
  const fs::path scratch = archive.parent_path() / "scratch";
  ZipUpdate update(archive);
  for (const std::string& name : entries) {
    WriteFile(scratch / name, "content of " + name);
    update.Add(scratch / name);
  }
  update.SetComment(comment);
  update.Commit();
  fs::remove_all(scratch);
}

TEST_F(BackupFixture, backup_ListShowsZipFilesWithTheirColours) {
  BackupTool tool = ReadyTool();
  MakeArchive(backups_ / "ours.zip", {"afdel_functie.dbf", "DATABASE.INI"},
              "Backup gemaakt op 1-2-2012 om 9.00.00\r\ntavinor");
  MakeArchive(backups_ / "other year.ZIP", {"database.ini"},
              "Backup gemaakt op 1-2-2011 om 9.00.00\r\nsalaris");
  MakeArchive(backups_ / "no ini.zip", {"afdel_functie.dbf"}, "tavinor");
  MakeArchive(backups_ / "semi;colon.zip", {"x.dbf"}, "");
  // A file that starts like a zip but is not one, a non-zip file and a dot-named zip check which
  // names the list takes and how it colours them.
  WriteFile(backups_ / "broken.zip", "PK\x03\x04 not really");
  WriteFile(backups_ / "notes.txt", "not a zip");
  WriteFile(backups_ / ".hidden.zip", "");

  // Listed by name in any letter case; the text file and the dot-named zip are left out, and the
  // ";" is dropped from the name.
  const std::vector<std::string> expected = {"broken.zip", "no ini.zip", "other year.ZIP",
                                             "ours.zip", "semicolon.zip"};
  EXPECT_EQ(tool.ListBackups(), expected);
  // Lime needs the payroll key in the comment and DATABASE.INI inside; another key gives olive; no
  // database, a broken archive, or a name no file has gives red.
  EXPECT_EQ(tool.ColourOf("ours.zip"), LineColour::Lime);
  EXPECT_EQ(tool.ColourOf("other year.ZIP"), LineColour::Olive);
  EXPECT_EQ(tool.ColourOf("no ini.zip"), LineColour::Red);
  EXPECT_EQ(tool.ColourOf("broken.zip"), LineColour::Red);
  EXPECT_EQ(tool.ColourOf("semicolon.zip"), LineColour::Red);  // the ";" is gone from the name
  EXPECT_EQ(ColourRgb(LineColour::Olive), 0x808000u);

  // The same names from the background search.
  std::vector<std::string> found;
  bool done = false;
  BackupSearch search;
  // The search calls the first function once per name and the second when it ends; Wait blocks
  // until then, so found is complete when compared.
  search.Start(backups_, [&](const std::string& name) { found.push_back(name); },
               [&] { done = true; });
  search.Wait();
  EXPECT_TRUE(done);
  EXPECT_EQ(found, expected);
}

TEST_F(BackupFixture, backup_PayrollKeyInTheCommentIsComparedAsWindows1252) {
  WriteFile(program_ / "tavinoré", "");
  // The executable name with an accent gives the payroll key "tavinoré", and the program file of
  // that name is made first.
  BackupTool tool = ReadyTool("tavinorbackupé");
  MakeArchive(backups_ / "accent.zip", {"DATABASE.INI"},
              remoting::Utf8ToWindows1252("Backup\r\ntavinoré"));
  EXPECT_EQ(tool.payroll_key(), "tavinoré");
  EXPECT_EQ(tool.ColourOf("accent.zip"), LineColour::Lime);
}

}  // namespace
}  // namespace tavinor::backup::testing

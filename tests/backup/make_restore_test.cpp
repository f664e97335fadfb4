// Making, merging, restoring, deleting backups on real folders; every archive
// is checked with unzip -t and its comment with zipinfo -z.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <ctime>

#include "backup/core/errors.h"
#include "backup/core/texts.h"
#include "backup/core/zip_archive.h"
#include "backup_fixture.h"
#include "platform/clock/clock.h"

namespace tavinor::backup::testing {
namespace {

// zipinfo -1 prints one entry name per line in archive order; a nonzero exit is recorded as a test
// failure, and the loop still runs on whatever was printed.
std::vector<std::string> EntryNames(const fs::path& archive) {
  std::string out;
  EXPECT_EQ(RunCommand("zipinfo -1 " + Quote(archive), &out), 0);
  std::vector<std::string> names;
  size_t start = 0;
  // Each pass takes the text from start up to the next newline and then moves start past it; text
  // after the last newline is not collected.
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    names.push_back(out.substr(start, end - start));
  }
  return names;
}

// unzip -p writes the entry's bytes to stdout; its exit status is ignored, so a missing entry only
// shows as a mismatch in the caller's comparison.
std::string Entry(const fs::path& archive, const std::string& name) {
  std::string out;
  RunCommand("unzip -p " + Quote(archive) + " " + Quote(name), &out);
  return out;
}

// The method column of zipinfo's line for the entry ("defN", "stor").
std::string Method(const std::string& zipinfo, const std::string& entry) {
  // The entry's line ends with " name\n"; the line starts after the newline before it. If it is
  // the first line, rfind gives npos and npos + 1 wraps to 0, the start of the text.
  const size_t end = zipinfo.find(" " + entry + "\n");
  if (end == std::string::npos) return "missing";
  const size_t start = zipinfo.rfind('\n', end) + 1;
  const std::string line = zipinfo.substr(start, end - start);
  // The first known method code found on the line is returned; if none is found, the whole line is
  // returned, so a failing expectation shows it.
  for (const char* method : {"defN", "defX", "defF", "defS", "stor"}) {
    if (line.find(method) != std::string::npos) return method;
  }
  return line;
}

void ExpectSound(const fs::path& archive) {
  std::string out;
  // unzip -t checks each entry's CRC; stderr is merged into out so a failure prints the reason.
  EXPECT_EQ(RunCommand("unzip -t " + Quote(archive) + " 2>&1", &out), 0) << out;
}

// Names in the folder that start with '.', left behind by an interrupted write.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // An interrupted write leaves dot-named temporary files behind; ".hidden.dbf" starts with '.'
    // too but is never counted.
    if (name[0] == '.' && name != ".hidden.dbf") names.push_back(name);
  }
  return names;
}

// Files may grow to `bytes` only, as on a nearly full disk, for the guard's life.
class FileSizeLimit {
 public:
  // Saves the current limit and ignores SIGXFSZ, so a write past the limit fails with an error
  // instead of killing the test process, then lowers only the soft limit to bytes.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the old handler returns, so no write can raise SIGXFSZ with the
  // default action in the meantime.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_handler_;
};

class backup_Make : public BackupFixture {
 protected:
  // Makes a backup into `file` (as chosen in the save dialog); true on success.
  bool MakeInto(BackupTool& tool, const fs::path& file) {
    // Make uses the queued path as the save dialog's answer.
    ui_.save_answers.push_back(file);
    return tool.Make(ui_);
  }
};

TEST_F(backup_Make, WritesTheContentGroupsFlatInOrderWithTheComment) {
  BackupTool tool = ReadyTool();
  // FixedNow holds the clock still while it lives, so the proposed name and the archive comment
  // carry a known time.
  clock::FixedNow fixed(LocalTime(2026, 12, 3, 9, 5, 7));
  const fs::path archive = backups_ / "Backup 2012 gemaakt op 3-12-2026 om 9.05.07.zip";
  ASSERT_TRUE(MakeInto(tool, archive)) << tool.last_error();
  EXPECT_EQ(ui_.proposed_names, std::vector<std::string>{archive.filename().string()});

  ExpectSound(archive);
  // Entries have no folder part, and they come in the order of the content groups, not sorted by
  // name.
  EXPECT_EQ(EntryNames(archive),
            (std::vector<std::string>{"afdel_functie.dbf", "werknemers.cdx", "DATABASE.INI",
                                      "nx2007.ini", "memo.FPT", "loonaangifte.xml",
                                      "Aangiften.nx1", "Werknemers.nx1"}));
  std::string info;
  ASSERT_EQ(RunCommand("zipinfo -z " + Quote(archive), &info), 0);
  // zipinfo shows the comment's line break as a newline; the bytes hold CR LF.
  EXPECT_NE(info.find("Backup gemaakt op 3-12-2026 om 9.05.07\ntavinor\n"), std::string::npos)
      << info;
  // ZipReader gives the comment's raw bytes, where the line break is CR LF.
  EXPECT_EQ(ZipReader(archive).comment(), "Backup gemaakt op 3-12-2026 om 9.05.07\r\ntavinor");
  // Deflated where that is smaller, stored where it is not (noise, an empty file).
  EXPECT_EQ(Method(info, "afdel_functie.dbf"), "defN");
  EXPECT_EQ(Method(info, "werknemers.cdx"), "stor");
  EXPECT_EQ(Method(info, "memo.FPT"), "stor");
  EXPECT_EQ(Entry(archive, "werknemers.cdx"), ReadFile(data_ / "werknemers.cdx"));

  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text, "De backup is geplaatst in " + backups_.string());
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Information);
  EXPECT_EQ(ui_.folders_shown.back(), backups_.string());
  EXPECT_EQ(tool.Backuppath(), backups_.string() + "/");
  // Progress ends exactly at the total.
  EXPECT_EQ(ui_.last_progress, ui_.last_total);
  EXPECT_EQ(tool.ColourOf(archive.filename().string()), LineColour::Lime);
}

TEST_F(backup_Make, ChosenNamesGetZipAppendedUnlessTheyEndInZip) {
  // Only a name that ends in .zip, in any letter case, is kept as it is; any other name gets
  // ".zip" added, even after another extension.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"maandag.bak", "maandag.bak.zip"},
      {"MAANDAG.ZIP", "MAANDAG.ZIP"},
      {"dinsdag", "dinsdag.zip"},
  };
  BackupTool tool = ReadyTool();
  const fs::path elsewhere = root_ / "elders";
  fs::create_directories(elsewhere);
  for (const auto& [chosen, written] : cases) {
    SCOPED_TRACE(chosen);
    // Each backup is saved in another folder; after the loop, Backuppath follows that folder.
    ASSERT_TRUE(MakeInto(tool, elsewhere / chosen));
    EXPECT_TRUE(fs::exists(elsewhere / written));
    ExpectSound(elsewhere / written);
  }
  // The chosen folder becomes the backup folder.
  EXPECT_EQ(tool.Backuppath(), elsewhere.string() + "/");
}

TEST_F(backup_Make, MergingFreshensNewerFilesKeepsTheRestAndSkipsTheNx1Warning) {
  // Every program file gets the same fixed time t0, so the second make can tell a newer file (t0 +
  // 10) from one that only has other bytes.
  const long t0 = 1700000000;
  for (const auto& entry : fs::recursive_directory_iterator(program_)) {
    if (entry.is_regular_file()) SetTime(entry.path(), t0);
  }
  BackupTool tool = ReadyTool();
  const fs::path archive = backups_ / "merge.zip";
  ASSERT_TRUE(MakeInto(tool, archive));

  // Newer than its entry, so the merge must put the new content in.
  WriteFile(data_ / "afdel_functie.dbf", "newer");
  SetTime(data_ / "afdel_functie.dbf", t0 + 10);
  WriteFile(data_ / "DATABASE.INI", "same time, other bytes");
  SetTime(data_ / "DATABASE.INI", t0);
  // Removed files stay in the archive from the first make, and a merge shows no nx1 warning even
  // though both nx1 files are gone.
  fs::remove(data_ / "werknemers.cdx");
  fs::remove(program_ / "Aangiften.nx1");
  fs::remove(program_ / "Werknemers.nx1");
  messages_.Clear();
  ASSERT_TRUE(MakeInto(tool, archive)) << tool.last_error();

  ExpectSound(archive);
  // Still eight entries: a merge removes nothing.
  EXPECT_EQ(EntryNames(archive).size(), 8u);
  EXPECT_EQ(Entry(archive, "afdel_functie.dbf"), "newer");
  EXPECT_EQ(Entry(archive, "DATABASE.INI"), "[db]\npath=data\n");
  EXPECT_EQ(Entry(archive, "Aangiften.nx1"), "SQLite format 3 aangiften");
  EXPECT_EQ(messages_.texts(),
            std::vector<std::string>{"De backup is geplaatst in " + backups_.string()});
}

TEST_F(backup_Make, ANewBackupWithoutNx1FilesWarnsAndIsStillMade) {
  // A new archive without the nx1 files first gets the warning and then the success message, and
  // it is still a valid zip.
  fs::remove(program_ / "Aangiften.nx1");
  fs::remove(program_ / "Werknemers.nx1");
  BackupTool tool = ReadyTool();
  ASSERT_TRUE(MakeInto(tool, backups_ / "zonder.zip"));
  ASSERT_EQ(messages_.messages().size(), 2u);
  EXPECT_EQ(messages_.messages()[0].text,
            "Het lijkt erop dat de Loonaangifte gegevensbestanden niet zijn toegevoegd aan de "
            "backup. Maak zelf een backup van de *.nx1 bestanden in de programmamap (" +
                data_.string() + "/../*.nx1).");
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Warning);
  ExpectSound(backups_ / "zonder.zip");
}

TEST_F(backup_Make, SavingOntoAFileThatIsNoZipLeavesItAlone) {
  BackupTool tool = ReadyTool();
  // A text file with a .zip name: Make must fail and name the file in last_error, keep the file's
  // bytes and show no message.
  WriteFile(backups_ / "brief.zip", "Geachte heer,");
  EXPECT_FALSE(MakeInto(tool, backups_ / "brief.zip"));
  EXPECT_NE(tool.last_error().find("brief.zip"), std::string::npos) << tool.last_error();
  EXPECT_EQ(ReadFile(backups_ / "brief.zip"), "Geachte heer,");
  EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(backup_Make, CancellingTheSaveDialogDoesNothing) {
  BackupTool tool = ReadyTool();
  // A cancelled save dialog is a nullopt answer.
  ui_.save_answers.push_back(std::nullopt);
  EXPECT_FALSE(tool.Make(ui_));
  EXPECT_TRUE(messages_.messages().empty());
  EXPECT_EQ(tool.ListBackups(), std::vector<std::string>{});
}

TEST_F(backup_Make, AFailedBackupLeavesTheBackupFolderWhereItWas) {
  BackupTool tool = ReadyTool();
  ASSERT_TRUE(MakeInto(tool, backups_ / "goed.zip"));
  const size_t shown = ui_.folders_shown.size();
  // The target folder does not exist, so the make fails and names it; Backuppath stays at the
  // earlier folder and no folder label is shown.
  EXPECT_FALSE(MakeInto(tool, root_ / "bestaat-niet" / "fout.zip"));
  EXPECT_NE(tool.last_error().find("bestaat-niet"), std::string::npos) << tool.last_error();
  EXPECT_EQ(tool.Backuppath(), backups_.string() + "/");
  EXPECT_EQ(ui_.folders_shown.size(), shown);  // the folder label keeps its text
  EXPECT_EQ(tool.ListBackups(), std::vector<std::string>{"goed.zip"});
}

TEST_F(backup_Make, AnAnsiCommentIsCompleteWhenTheArchiveTakesItsPlace) {
  // The comment's 8-bit bytes go in before the rename, for a new archive and an extended one.
  const fs::path archive = backups_ / "accent.zip";
  const fs::path scratch = root_ / "scratch";
  // Each pass adds a file named by the comment's first three characters, so the second pass
  // extends the archive from the first, which ends with two entries.
  for (const std::string& comment : {std::string("Backup\r\ntavinor\xE9"), std::string("Zo\xEB \x80 5")}) {
    SCOPED_TRACE(comment);
    WriteFile(scratch / (comment.substr(0, 3) + ".dbf"), comment);
    ZipUpdate update(archive);
    update.Add(scratch / (comment.substr(0, 3) + ".dbf"));
    update.SetComment(comment);
    update.Commit();
    ExpectSound(archive);
    EXPECT_EQ(ZipReader(archive).comment(), comment);
    const std::string bytes = ReadFile(archive);
    // The comment is the last part of a zip file, so the file's final bytes must equal it exactly.
    EXPECT_EQ(bytes.substr(bytes.size() - comment.size()), comment);
    EXPECT_TRUE(Leftovers(backups_).empty());
  }
  EXPECT_EQ(EntryNames(archive).size(), 2u);

  // A commit that cannot finish leaves the earlier archive as it was.
  const std::string before = ReadFile(archive);
  // Three MiB of noise cannot be made smaller than the 1 MiB limit, so Commit must run out of
  // room.
  WriteFile(scratch / "groot.dbf", Noise(3 << 20, 5));
  {
    ZipUpdate update(archive);
    update.Add(scratch / "groot.dbf");
    update.SetComment("Backup\r\ntavinor\xE9 2");
    // The limit is set after Add and SetComment, so only Commit's writing meets it; being declared
    // after update, it is lifted before update is destroyed.
    FileSizeLimit limit(1 << 20);
    EXPECT_THROW(update.Commit(), BackupError);
  }
  // The failed commit leaves the earlier archive byte for byte, and leaves no temporary file.
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_TRUE(Leftovers(backups_).empty());
}

TEST_F(backup_Make, AFullDiskLeavesTheEarlierArchiveIntactAndNoPartialFile) {
  BackupTool tool = ReadyTool();
  const fs::path archive = backups_ / "vol.zip";
  ASSERT_TRUE(MakeInto(tool, archive));
  const std::string before = ReadFile(archive);
  // Three MiB of noise in the data folder makes the next make go past the 1 MiB limit.
  WriteFile(data_ / "groot.dbf", Noise(3 << 20, 9));
  messages_.Clear();
  {
    FileSizeLimit limit(1 << 20);
    // The limit lasts only for this make; it is lifted when the block ends.
    EXPECT_FALSE(MakeInto(tool, archive));
  }
  EXPECT_FALSE(tool.last_error().empty());
  EXPECT_TRUE(messages_.messages().empty());  // a failed backup shows nothing
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_TRUE(Leftovers(backups_).empty());
  // The listing still holds only vol.zip.
  EXPECT_EQ(tool.ListBackups(), std::vector<std::string>{"vol.zip"});

  // A new archive that cannot be written leaves no file at all.
  {
    FileSizeLimit limit(1 << 20);
    // A first save to a new name under the same limit.
    EXPECT_FALSE(MakeInto(tool, backups_ / "nieuw.zip"));
  }
  EXPECT_FALSE(fs::exists(backups_ / "nieuw.zip"));
  EXPECT_TRUE(Leftovers(backups_).empty());
}

class backup_Restore : public BackupFixture {
 protected:
  // A backup of the fixture's data, made with the tool itself.
  std::string MakeBackup(BackupTool& tool, const std::string& name = "basis.zip") {
    ui_.save_answers.push_back(backups_ / name);
    EXPECT_TRUE(tool.Make(ui_)) << tool.last_error();
    messages_.Clear();
    return name;
  }
  // Python's zipfile writes entries with any name, as a hostile archive would.
  void WriteHostileZip(const fs::path& archive, const std::vector<std::string>& names) {
    // Each name becomes one writestr call with the content 'evil', so the archive holds exactly
    // these names, in this order.
    std::string script = "z=zipfile.ZipFile(sys.argv[1],'w')\n";
    for (const std::string& name : names) script += "z.writestr(" + std::string("'") + name + "','evil')\n";
    script += "z.close()\n";
    RunPython(script, archive);
  }
  // Runs the script with `zipfile` and `sys` imported and the archive as its argument.
  void RunPython(const std::string& script, const fs::path& archive) {
    // The script is saved as root_/make_zip.py and run with the archive path as sys.argv[1]; a
    // nonzero exit stops the test.
    WriteFile(root_ / "make_zip.py", "import zipfile,sys\n" + script);
    ASSERT_EQ(RunCommand("python3 " + Quote(root_ / "make_zip.py") + " " + Quote(archive)), 0);
  }
  // Restores the backup of the list after saying Yes; true when it was restored.
  bool RestoreWithYes(BackupTool& tool, const std::string& name) {
    // The queued Yes answers the overwrite question that RestoreSelected asks.
    messages_.QueueAnswer(ui::Answer::Yes);
    return tool.RestoreSelected(ui_, name);
  }
};

TEST_F(backup_Restore, BringsBackTheDataAndTheWageReturnFilesByteForByte) {
  BackupTool tool = ReadyTool();
  const std::string name = MakeBackup(tool);
  const std::string afdel = ReadFile(data_ / "afdel_functie.dbf");
  const std::string cdx = ReadFile(data_ / "werknemers.cdx");
  const std::string nx1 = ReadFile(program_ / "Aangiften.nx1");
  WriteFile(data_ / "afdel_functie.dbf", "overwritten");
  fs::remove(data_ / "werknemers.cdx");
  WriteFile(program_ / "Aangiften.nx1", "changed");
  // loonaangifte.xml is removed from the backup folder; the restore must not bring it back
  // anywhere.
  fs::remove(backups_ / "loonaangifte.xml");

  messages_.QueueAnswer(ui::Answer::Yes);
  ASSERT_TRUE(tool.RestoreSelected(ui_, name));
  ASSERT_EQ(messages_.messages().size(), 1u);
  const ui::Message& question = messages_.messages()[0];
  EXPECT_EQ(question.text, "Weet u zeker dat u de huidige data wilt overschrijven met de "
                           "gegevens uit backup basis.zip?");
  EXPECT_EQ(question.icon, ui::Icon::None);
  // The overwrite question has no icon and offers Yes, No and Cancel.
  EXPECT_EQ(question.buttons, ui::Buttons::YesNoCancel);

  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), afdel);
  EXPECT_EQ(ReadFile(data_ / "werknemers.cdx"), cdx);
  EXPECT_EQ(ReadFile(program_ / "Aangiften.nx1"), nx1);
  EXPECT_FALSE(fs::exists(data_ / "Aangiften.nx1"));  // wage return files go to the program folder
  EXPECT_EQ(ReadFile(program_ / "nx2007.ini"), "[nx]\n");
  EXPECT_FALSE(fs::exists(data_ / "loonaangifte.xml"));  // reports are not restored
  EXPECT_FALSE(fs::exists(backups_ / "loonaangifte.xml"));
  EXPECT_TRUE(Leftovers(data_).empty());
  EXPECT_TRUE(Leftovers(program_).empty());
}

TEST_F(backup_Restore, QuestionsAndRefusalsLeaveTheDataAlone) {
  BackupTool tool = ReadyTool();
  const std::string name = MakeBackup(tool);
  WriteFile(data_ / "afdel_functie.dbf", "current");

  // No selection shows the kChooseToRestore warning; No and Cancel each show only the question.
  EXPECT_FALSE(tool.RestoreSelected(ui_, std::nullopt));
  messages_.QueueAnswer(ui::Answer::No);
  EXPECT_FALSE(tool.RestoreSelected(ui_, name));
  messages_.QueueAnswer(ui::Answer::Cancel);
  EXPECT_FALSE(tool.RestoreSelected(ui_, name));

  // A zip without afdel_functie.dbf is no backup of the payroll data.
  WriteHostileZip(backups_ / "vreemd.zip", {"DATABASE.INI"});
  messages_.QueueAnswer(ui::Answer::Yes);
  EXPECT_FALSE(tool.RestoreSelected(ui_, "vreemd.zip"));
  // A file that is no zip at all is an error for the caller to report.
  WriteFile(backups_ / "kapot.zip", "this is not a zip archive");
  messages_.QueueAnswer(ui::Answer::Yes);
  // The question is asked first, then opening the broken archive throws.
  EXPECT_THROW(tool.RestoreSelected(ui_, "kapot.zip"), BackupError);

  const std::vector<ui::Message>& shown = messages_.messages();
  // Six messages: the choose warning, three questions, the not-a-backup warning, and the question
  // for kapot.zip.
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0].text, texts::kChooseToRestore);
  EXPECT_EQ(shown[0].icon, ui::Icon::Warning);
  EXPECT_EQ(shown[4].text, "Dit is geen backup van tavinor. Terugzetten wordt \r\nafgebroken.");
  EXPECT_EQ(shown[4].icon, ui::Icon::Warning);
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), "current");
  // No temporary copy of DATABASE.INI is left.
  EXPECT_FALSE(fs::exists(data_ / "DATABASE.INI.tmp"));
}

TEST_F(backup_Restore, EntriesWithAPathAreRefusedBeforeAnythingIsWritten) {
  BackupTool tool = ReadyTool();
  WriteFile(data_ / "afdel_functie.dbf", "current");
  // A parent climb, a subfolder, a Windows backslash (the C++ "..\\\\" becomes "..\\" in the
  // script, which Python reads as one backslash) and an absolute path.
  const std::vector<std::string> hostile = {"../../evil.dbf", "sub/evil.ini", "..\\\\evil.nx1",
                                            "/tmp/evil.cdx"};
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    // Each archive also holds afdel_functie.dbf, so it passes the backup check and only the name
    // check can refuse it.
    WriteHostileZip(backups_ / "slip.zip", {"afdel_functie.dbf", name});
    messages_.Clear();
    messages_.QueueAnswer(ui::Answer::Yes);
    EXPECT_FALSE(tool.RestoreSelected(ui_, "slip.zip"));
    // The overwrite question is followed by the abort warning.
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_NE(messages_.messages()[1].text.find("Terugzetten wordt afgebroken"), std::string::npos);
    EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), "current");
  }
  // None of the places the names point to was written.
  EXPECT_FALSE(fs::exists(root_ / "evil.dbf"));
  EXPECT_FALSE(fs::exists(program_ / "evil.dbf"));
  EXPECT_FALSE(fs::exists(data_ / "sub"));
}

TEST_F(backup_Restore, AFailureMidwayLeavesEveryFileAsItWas) {
  // Three MiB of noise that cannot be extracted under the 1 MiB limit set below, while the small
  // first table can.
  WriteFile(data_ / "zzgroot.dbf", Noise(3 << 20, 4));
  BackupTool tool = ReadyTool();
  const std::string name = MakeBackup(tool);
  WriteFile(data_ / "afdel_functie.dbf", "the current first table");
  WriteFile(data_ / "zzgroot.dbf", "the current big table");
  {
    FileSizeLimit limit(1 << 20);
    messages_.QueueAnswer(ui::Answer::Yes);
    // Restore throws BackupError once the limit stops a write.
    EXPECT_THROW(tool.RestoreSelected(ui_, name), BackupError);
  }
  // The first table fitted, yet waits for the big one: nothing was replaced.
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), "the current first table");
  EXPECT_EQ(ReadFile(data_ / "zzgroot.dbf"), "the current big table");
  EXPECT_TRUE(Leftovers(data_).empty());
}

TEST_F(backup_Restore, ADamagedSecondEntryOverwritesNothing) {
  BackupTool tool = ReadyTool();
  // zipfile stores entries uncompressed by default, so "backup werknemers" appears as plain bytes;
  // find hits its first copy inside the werknemers.dbf data, and replacing one byte with 'X' makes
  // that entry's CRC wrong.
  RunPython("z=zipfile.ZipFile(sys.argv[1],'w')\n"
            "z.writestr('afdel_functie.dbf','backup afdeling '*50)\n"
            "z.writestr('werknemers.dbf','backup werknemers '*50)\n"
            "z.close()\n"
            "b=bytearray(open(sys.argv[1],'rb').read())\n"
            "b[b.find(b'backup werknemers')]=ord('X')\n"
            "open(sys.argv[1],'wb').write(b)\n",
            backups_ / "beschadigd.zip");
  WriteFile(data_ / "afdel_functie.dbf", "current afdeling");
  WriteFile(data_ / "werknemers.dbf", "current werknemers");
  try {
    RestoreWithYes(tool, "beschadigd.zip");
    // Reached only if the restore returned without throwing.
    ADD_FAILURE() << "a damaged entry was restored";
  } catch (const BackupError& error) {
    // The error must name the damaged entry.
    EXPECT_NE(std::string(error.what()).find("werknemers.dbf"), std::string::npos) << error.what();
  }
  // The intact first entry was not written over either: nothing is replaced until every entry
  // checks out.
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), "current afdeling");
  EXPECT_EQ(ReadFile(data_ / "werknemers.dbf"), "current werknemers");
  EXPECT_TRUE(Leftovers(data_).empty());
}

TEST_F(backup_Restore, AFileThatCannotTakeItsPlaceBringsTheOthersBack) {
  BackupTool tool = ReadyTool();
  // zz.dbf is written before MakeBackup, so it is in the backup.
  WriteFile(data_ / "zz.dbf", "table");
  const std::string name = MakeBackup(tool);
  const std::string restored = ReadFile(data_ / "afdel_functie.dbf");
  WriteFile(data_ / "afdel_functie.dbf", "current afdeling");
  // DATABASE.INI is removed, so the restore would create it; the rollback has to remove it again.
  fs::remove(data_ / "DATABASE.INI");
  // Where zz.dbf was, a folder now stands: the last rename fails.
  fs::remove(data_ / "zz.dbf");
  // zz.dbf becomes a folder holding a file, so the restored zz.dbf cannot be renamed onto it.
  WriteFile(data_ / "zz.dbf" / "inside.txt", "x");
  EXPECT_THROW(RestoreWithYes(tool, name), BackupError);
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), "current afdeling");
  EXPECT_FALSE(fs::exists(data_ / "DATABASE.INI"));  // it was not there before either
  EXPECT_EQ(ReadFile(data_ / "zz.dbf" / "inside.txt"), "x");
  EXPECT_TRUE(Leftovers(data_).empty());
  EXPECT_TRUE(Leftovers(program_).empty());

  // Once the folder is gone, the same backup restores in full.
  fs::remove_all(data_ / "zz.dbf");
  ASSERT_TRUE(RestoreWithYes(tool, name));
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), restored);
  EXPECT_EQ(ReadFile(data_ / "zz.dbf"), "table");
}

TEST_F(backup_Restore, NamesOutsideTheBackupFolderAreRefusedBeforeAnyQuestion) {
  BackupTool tool = ReadyTool();
  WriteFile(root_ / "secret.txt", "secret");
  WriteFile(backups_ / "sub" / "x.zip", "x");
  // A program path, an absolute path, "..", an empty name, a name in a subfolder and a double
  // climb; all must be refused with NotABackupName before any question.
  const std::vector<std::string> names = {"../tavinor", (root_ / "secret.txt").string(), "..", "",
                                          "sub/x.zip", "../../secret.txt"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    messages_.Clear();
    messages_.QueueAnswer(ui::Answer::Yes);
    EXPECT_FALSE(tool.DeleteSelected(ui_, name));
    messages_.QueueAnswer(ui::Answer::Yes);
    EXPECT_FALSE(tool.RestoreSelected(ui_, name));
    const std::vector<std::string> refused(2, texts::NotABackupName(name));
    EXPECT_EQ(messages_.texts(), refused);
    EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Warning);
    // last_error holds the same refusal text.
    EXPECT_EQ(tool.last_error(), refused[0]);
  }
  EXPECT_EQ(ReadFile(program_ / "tavinor"), "#!/bin/sh\n");
  EXPECT_EQ(ReadFile(root_ / "secret.txt"), "secret");
  // sub/x.zip survives: a name with a folder part is refused even inside the backup folder.
  EXPECT_TRUE(fs::exists(backups_ / "sub" / "x.zip"));
}

TEST_F(backup_Restore, EntryNamesWithoutTheUtf8MarkAreWindows1252) {
  BackupTool tool = ReadyTool();
  // Python marks non-ASCII names as UTF-8; the Windows program's names carry no
  // mark and are Windows-1252 (0xFC is "ü"; code page 437 would read "ⁿ").
  const fs::path archive = backups_ / "namen.zip";
  // The placeholder name 'M_ller.dbf' is written, then its bytes are replaced in the raw file in
  // the local header and the central directory alike; one byte takes the place of one byte, so
  // every offset stays valid and that name carries no UTF-8 mark.
  RunPython("z=zipfile.ZipFile(sys.argv[1],'w')\n"
            "z.writestr('afdel_functie.dbf','afdeling')\n"
            "z.writestr('M_ller.dbf','ansi')\n"
            "z.writestr('Zo\u00eb.dbf','utf-8')\n"
            "z.close()\n"
            "b=open(sys.argv[1],'rb').read().replace(b'M_ller.dbf',b'M\\xfcller.dbf')\n"
            "open(sys.argv[1],'wb').write(b)\n",
            archive);
  ExpectSound(archive);
  {
    const ZipReader reader(archive);
    ASSERT_EQ(reader.entry_count(), 3);
    EXPECT_EQ(reader.name(1), "Müller.dbf");
    EXPECT_EQ(reader.name(2), "Zoë.dbf");
    // Find ignores letter case, non-ASCII letters included: "müller.dbf" finds entry 1.
    EXPECT_EQ(reader.Find("müller.dbf"), 1);
  }
  ASSERT_TRUE(RestoreWithYes(tool, "namen.zip"));
  EXPECT_EQ(ReadFile(data_ / "Müller.dbf"), "ansi");
  EXPECT_EQ(ReadFile(data_ / "Zoë.dbf"), "utf-8");

  // A newer Müller.dbf freshens that entry instead of adding a second one.
  SetTime(data_ / "Müller.dbf", std::time(nullptr) + 10);
  ZipUpdate update(archive);
  // Add returns true and the count stays three: the entry found by its decoded name is replaced,
  // not added a second time.
  EXPECT_TRUE(update.Add(data_ / "Müller.dbf"));
  EXPECT_EQ(update.entry_count(), 3);
  update.Commit();
  ExpectSound(archive);
}


TEST_F(backup_Restore, FromAnotherPlaceTakesThatFolderAsTheBackupFolder) {
  BackupTool tool = ReadyTool();
  const std::string name = MakeBackup(tool);
  const fs::path elsewhere = root_ / "usb-stick";
  fs::create_directories(elsewhere);
  fs::rename(backups_ / name, elsewhere / name);
  WriteFile(data_ / "afdel_functie.dbf", "current");

  // A cancelled open dialog returns false.
  ui_.open_answers.push_back(std::nullopt);
  EXPECT_FALSE(tool.RestoreFromElsewhere(ui_));
  ui_.open_answers.push_back(elsewhere / name);
  ASSERT_TRUE(tool.RestoreFromElsewhere(ui_));
  EXPECT_TRUE(messages_.messages().empty());  // no question for a file chosen by hand
  // The data now holds the backed-up content of afdel_functie.dbf.
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), std::string(5000, 'A') + "afdeling");
  EXPECT_EQ(tool.Backuppath(), elsewhere.string() + "/");
  // The folder label shows the new folder with a trailing slash.
  EXPECT_EQ(ui_.folders_shown.back(), elsewhere.string() + "/");
}

TEST_F(BackupFixture, backup_DeleteAsksAndReportsFailure) {
  BackupTool tool = ReadyTool();
  WriteFile(backups_ / "oud.zip", "x");
  // No selection shows kChooseToDelete; the No answer keeps the file.
  EXPECT_FALSE(tool.DeleteSelected(ui_, std::nullopt));
  messages_.QueueAnswer(ui::Answer::No);
  EXPECT_FALSE(tool.DeleteSelected(ui_, "oud.zip"));
  EXPECT_TRUE(fs::exists(backups_ / "oud.zip"));
  messages_.QueueAnswer(ui::Answer::Yes);
  EXPECT_TRUE(tool.DeleteSelected(ui_, "oud.zip"));
  EXPECT_FALSE(fs::exists(backups_ / "oud.zip"));
  messages_.QueueAnswer(ui::Answer::Yes);
  // Deleting a file that is gone: the question is asked, then the kCannotDelete warning follows.
  EXPECT_FALSE(tool.DeleteSelected(ui_, "oud.zip"));

  const std::vector<ui::Message>& shown = messages_.messages();
  // Five messages: the choose warning, three questions and the failure warning.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].text, texts::kChooseToDelete);
  EXPECT_EQ(shown[1].text, "Weet u zeker dat u backup oud.zip wilt verwijderen?");
  EXPECT_EQ(shown[1].icon, ui::Icon::Question);
  EXPECT_EQ(shown[1].buttons, ui::Buttons::YesNoCancel);
  EXPECT_EQ(shown[4].text, texts::kCannotDelete);
  EXPECT_EQ(shown[4].icon, ui::Icon::Warning);
}

TEST_F(BackupFixture, backup_AnotherFolderIsStoredWithATrailingSlash) {
  BackupTool tool = ReadyTool();
  const int changes = ui_.list_changes;
  // A cancelled folder dialog returns false and changes nothing.
  ui_.folder_answers.push_back(std::nullopt);
  EXPECT_FALSE(tool.ChooseOtherFolder(ui_));
  ui_.folder_answers.push_back(root_ / "andere");
  // The chosen folder is stored and shown with a trailing slash, and the list is refreshed once.
  ASSERT_TRUE(tool.ChooseOtherFolder(ui_));
  EXPECT_EQ(tool.Backuppath(), (root_ / "andere").string() + "/");
  EXPECT_EQ(ui_.folders_shown.back(), (root_ / "andere").string() + "/");
  EXPECT_EQ(ui_.list_changes, changes + 1);
}

}  // namespace
}  // namespace tavinor::backup::testing

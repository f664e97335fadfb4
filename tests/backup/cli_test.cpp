// tavinorbackup-cli end to end: a fake installation, the real program, and
// the loopback helpdesk service.

#include <cstdlib>

#include "backup/core/texts.h"
#include "backup_fixture.h"
#include "platform/remoting/helpdesk_store.h"
#include "platform/remoting/loopback_server.h"

namespace tavinor::backup::testing {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

class backup_Cli : public BackupFixture {
 protected:
  Outcome Cli(const std::string& arguments, const fs::path& program_dir = {}) {
    const fs::path err_file = root_ / "stderr.txt";
    Outcome outcome;
    outcome.status = RunCommand("TAVINOR_BACKUP_SETTINGS=" + Quote(settings_file_) + " " +
                                    Quote(TAVINORBACKUP_CLI) + " --program-dir " +
                                    Quote(program_dir.empty() ? program_ : program_dir) + " " +
                                    arguments + " 2>" + Quote(err_file),
                                &outcome.out);
    outcome.err = ReadFile(err_file);
    return outcome;
  }
};

TEST_F(backup_Cli, MakesListsRestoresAndDeletes) {
  Outcome made = Cli("make");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.err.find("De backup is geplaatst in " + backups_.string()), std::string::npos);
  Outcome listed = Cli("list");
  ASSERT_EQ(listed.status, 0);
  ASSERT_EQ(listed.out.rfind("lime\tBackup 2012 gemaakt op ", 0), 0u) << listed.out;
  const std::string name = listed.out.substr(5, listed.out.size() - 6);
  std::string test;
  EXPECT_EQ(RunCommand("unzip -t " + Quote(backups_ / name), &test), 0) << test;

  const std::string original = ReadFile(data_ / "afdel_functie.dbf");
  WriteFile(data_ / "afdel_functie.dbf", "changed");
  Outcome declined = Cli("restore " + Quote(name));
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.err.find(texts::ConfirmRestore(name)), std::string::npos);
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), "changed");
  EXPECT_EQ(Cli("--yes restore " + Quote(name)).status, 0);
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), original);

  EXPECT_EQ(Cli("make " + Quote(root_ / "elders" / "kopie")).status, 1);  // no such folder
  fs::create_directories(root_ / "elders");
  EXPECT_EQ(Cli("make " + Quote(root_ / "elders" / "kopie")).status, 0);
  EXPECT_TRUE(fs::exists(root_ / "elders" / "kopie.zip"));
  WriteFile(data_ / "afdel_functie.dbf", "changed");
  EXPECT_EQ(Cli("restore-file " + Quote(root_ / "elders" / "kopie.zip")).status, 0);
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), original);

  Outcome deleted = Cli("--yes delete kopie.zip");  // the backup folder is now "elders"
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_FALSE(fs::exists(root_ / "elders" / "kopie.zip"));
}

TEST_F(backup_Cli, SendsAndFetchesThroughTheHelpdeskService) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  ASSERT_EQ(Cli("make " + Quote(backups_ / "vraag.zip")).status, 0);
  Outcome sent = Cli("--server " + server.url() + " send vraag.zip");
  ASSERT_EQ(sent.status, 0) << sent.err;
  const std::string code = sent.out.substr(0, sent.out.find('\n'));
  EXPECT_EQ(code.size(), 8u);
  EXPECT_NE(sent.err.find("De backup is verzonden."), std::string::npos);

  fs::remove(backups_ / "vraag.zip");
  Outcome fetched = Cli("--server " + server.url() + " fetch " + code);
  ASSERT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(Cli("list").out, "lime\t" + code + ".zip\n");

  Outcome unknown = Cli("--server " + server.url() + " fetch ONBEKEND");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, std::string(texts::kFetchEmpty) + "\n");
  EXPECT_EQ(Cli("--server " + server.url() + " fetch ../x").status, 1);
}

TEST_F(backup_Cli, RefusesWithoutThePayrollProgramAndExplainsUsage) {
  const fs::path empty = root_ / "leeg";
  fs::create_directories(empty);
  Outcome refused = Cli("list", empty);
  EXPECT_EQ(refused.status, 1);
  // The window's warning, then which folder was looked in.
  EXPECT_EQ(refused.err, std::string(texts::kRegistryMissing) +
                             "\ntavinorbackup-cli: het programma \"tavinor\" staat niet in de map \"" +
                             empty.string() + "/\".\n");

  EXPECT_EQ(Cli("--help").status, 0);
  EXPECT_EQ(Cli("").status, 2);
  EXPECT_EQ(Cli("restore").status, 2);
  EXPECT_EQ(Cli("frobnicate").status, 2);
  EXPECT_EQ(Cli("--bogus list").status, 2);
  Outcome not_zip = Cli("restore-file " + Quote(data_ / "readme.txt"));
  EXPECT_EQ(not_zip.status, 1);
  EXPECT_NE(not_zip.err.find("zip"), std::string::npos) << not_zip.err;
}

}  // namespace
}  // namespace tavinor::backup::testing

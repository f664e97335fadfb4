// tavinorbackup-cli end to end: a fake installation, the real program, and
// the loopback helpdesk service.

#include <sys/resource.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "backup/core/texts.h"
#include "backup_fixture.h"
#include "platform/remoting/helpdesk_store.h"
#include "platform/remoting/loopback_server.h"
#include "platform/remoting/misbehaving_answers.h"

// Passed to posix_spawnp so Xvfb inherits the test's environment.
extern char** environ;

namespace tavinor::backup::testing {
namespace {

// The exit status as RunCommand gives it (-1 when the program did not exit normally), standard
// output, and standard error read back from a file.
struct Outcome {
  int status;
  std::string out, err;
};

class backup_Cli : public BackupFixture {
 protected:
  // Standard error goes to root_/stderr.txt, overwritten on every call. The environment_ prefix
  // comes first so that env applies its changes to the program; an empty program_dir means the
  // fixture's program_.
  Outcome Cli(const std::string& arguments, const fs::path& program_dir = {}) {
    const fs::path err_file = root_ / "stderr.txt";
    Outcome outcome;
    outcome.status = RunCommand(environment_ + " " + CommandLine(arguments, program_dir) + " 2>" + Quote(err_file),
                                &outcome.out);
    outcome.err = ReadFile(err_file);
    return outcome;
  }
  std::string CommandLine(const std::string& arguments, const fs::path& program_dir = {}) const {
    // Points the program at settings_file_, the same file MakeTool hands a tool, so settings a
    // test writes through a tool are there for the run.
    return "TAVINOR_BACKUP_SETTINGS=" + Quote(settings_file_) + " " + Quote(TAVINORBACKUP_CLI) +
           " --program-dir " + Quote(program_dir.empty() ? program_ : program_dir) + " " + arguments;
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  // Variables set for the program; no display unless a test starts one.
  std::string environment_ = "env -u DISPLAY -u WAYLAND_DISPLAY";
};

// An X server of its own for the clipboard; nothing when Xvfb is missing.
class VirtualDisplay {
 public:
  // With -displayfd, Xvfb writes its display number to the pipe when it is ready. A failed pipe or
  // spawn leaves the name empty, which makes the clipboard test skip.
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::string program = "Xvfb", displayfd = "-displayfd", fd = std::to_string(fds[1]), tcp = "-nolisten",
                no = "tcp";
    char* argv[] = {program.data(), displayfd.data(), fd.data(), tcp.data(), no.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const bool started = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (started) {
      char number[16] = {};
      const ssize_t n = ::read(fds[0], number, sizeof number - 1);  // the server writes it once ready
      // Drops one trailing newline: for "99\n", n is 3 and the name becomes ":99".
      if (n > 0) display_ = ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n')));
    } else {
      // Zero keeps the destructor from signalling anything.
      pid_ = 0;
    }
    ::close(fds[0]);
  }
  ~VirtualDisplay() {
    // SIGTERM followed by waitpid, so the server is gone and reaped before the next test.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

TEST_F(backup_Cli, MakesListsRestoresAndDeletes) {
  Outcome made = Cli("make");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.err.find("De backup is geplaatst in " + backups_.string()), std::string::npos);
  Outcome listed = Cli("list");
  ASSERT_EQ(listed.status, 0);
  ASSERT_EQ(listed.out.rfind("lime\tBackup 2012 gemaakt op ", 0), 0u) << listed.out;
  // Strips the five characters of "lime\t" and the final newline: for "lime\tx.zip\n", size 11,
  // substr(5, 5) gives "x.zip".
  const std::string name = listed.out.substr(5, listed.out.size() - 6);
  std::string test;
  // An outside tool checks that the archive is a sound zip.
  EXPECT_EQ(RunCommand("unzip -t " + Quote(backups_ / name), &test), 0) << test;

  const std::string original = ReadFile(data_ / "afdel_functie.dbf");
  WriteFile(data_ / "afdel_functie.dbf", "changed");
  // Without --yes the question is answered No: exit status 1, and the data file keeps its changed
  // content.
  Outcome declined = Cli("restore " + Quote(name));
  EXPECT_EQ(declined.status, 1);
  EXPECT_EQ(declined.err, texts::ConfirmRestore(name) +
                              "\nHet antwoord was Nee; geef --yes mee om deze vraag met Ja te beantwoorden.\n");
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), "changed");
  EXPECT_EQ(Cli("--yes restore " + Quote(name)).status, 0);
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), original);

  EXPECT_EQ(Cli("make " + Quote(root_ / "elders" / "kopie")).status, 1);  // no such folder
  EXPECT_EQ(Cli("list").out, listed.out);  // the backups are still where they were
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

// Standard error on a terminal (script's pseudo-terminal) shows the transfer's
// progress; --quiet and a pipe (the tests above compare standard error whole)
// show none.
TEST_F(backup_Cli, TransfersShowProgressOnATerminal) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  ASSERT_EQ(Cli("make " + Quote(backups_ / "vraag.zip")).status, 0);
  // script -qec runs the command on a pseudo-terminal and throws its typescript away into
  // /dev/null; what comes back is the terminal output, with standard output and standard error
  // mixed.
  const auto on_terminal = [&](const std::string& arguments) {
    std::string shown;
    const std::string command = environment_ + " " + CommandLine(arguments);
    EXPECT_EQ(RunCommand("script -qec " + Quote(command) + " /dev/null", &shown), 0) << shown;
    return shown;
  };
  const std::string sent = on_terminal("--server " + server.url() + " send vraag.zip");
  // The carriage return shows that the progress line is rewritten in place; it must reach 100%.
  EXPECT_TRUE(std::regex_search(sent, std::regex("\rVersturen: [0-9,]+ kB van [0-9,]+ kB \\(100%\\)"))) << sent;
  std::smatch said;
  ASSERT_TRUE(std::regex_search(sent, said, std::regex("met uw vraag: ([A-Za-z0-9]+)"))) << sent;
  const std::string code = said[1];

  const std::string fetched = on_terminal("--yes --server " + server.url() + " fetch " + code);
  EXPECT_TRUE(Has(fetched, "Ophalen: ")) << fetched;
  EXPECT_TRUE(fs::exists(backups_ / (code + ".zip"))) << fetched;

  const std::string quiet = on_terminal("--quiet --server " + server.url() + " send vraag.zip");
  EXPECT_FALSE(Has(quiet, "Versturen")) << quiet;
  EXPECT_TRUE(Has(quiet, "De backup is verzonden.")) << quiet;
}

TEST_F(backup_Cli, SendsAndFetchesThroughTheHelpdeskService) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  ASSERT_EQ(Cli("make " + Quote(backups_ / "vraag.zip")).status, 0);
  Outcome sent = Cli("--server " + server.url() + " send vraag.zip");
  ASSERT_EQ(sent.status, 0) << sent.err;
  // The first line of standard output is the helpdesk code; the service gives eight characters.
  const std::string code = sent.out.substr(0, sent.out.find('\n'));
  EXPECT_EQ(code.size(), 8u);
  EXPECT_NE(sent.err.find("De backup is verzonden."), std::string::npos);

  // Removing the sent archive leaves only the fetched one for list to show.
  fs::remove(backups_ / "vraag.zip");
  Outcome fetched = Cli("--server " + server.url() + " fetch " + code);
  ASSERT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(Cli("list").out, "lime\t" + code + ".zip\n");

  Outcome unknown = Cli("--server " + server.url() + " fetch ONBEKEND");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, std::string(texts::kFetchEmpty) + "\n");
  // A code with folder parts is refused.
  EXPECT_EQ(Cli("--server " + server.url() + " fetch ../x").status, 1);
}

TEST_F(backup_Cli, FetchKeepsOnlyABackupAndAsksBeforeReplacingOne) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  const std::string fetch = "--server " + server.url() + " fetch HD1";
  const std::string good = ZipBytes({"afdel_functie.dbf", "DATABASE.INI"});
  const std::string other = ZipBytes({"afdel_functie.dbf"});
  store.Put("HD1", remoting::Bytes(good.begin(), good.end()));
  ASSERT_EQ(Cli(fetch).status, 0);

  // Plain text, a single byte, the first half of a valid archive and 1 MiB of zeros: each is
  // refused even with --yes, and the earlier HD1.zip stays byte for byte.
  for (const std::string& bad : {std::string("Dit is geen backup maar een tekst"), std::string("P"),
                                 good.substr(0, good.size() / 2), std::string(1 << 20, '\0')}) {
    SCOPED_TRACE(bad.size());
    store.Put("HD1", remoting::Bytes(bad.begin(), bad.end()));
    Outcome refused = Cli("--yes " + fetch);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(texts::ErrorOccurred(texts::FetchedNotABackup())), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(backups_ / "HD1.zip"), good);
  }
  store.Put("HD1", remoting::Bytes(other.begin(), other.end()));
  // A valid but different archive: without --yes the replacement is declined, then --yes replaces
  // it.
  Outcome declined = Cli(fetch);
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.err.find(texts::ConfirmReplaceFetched("HD1.zip")), std::string::npos) << declined.err;
  EXPECT_EQ(ReadFile(backups_ / "HD1.zip"), good);
  EXPECT_EQ(Cli("--yes " + fetch).status, 0);
  EXPECT_EQ(ReadFile(backups_ / "HD1.zip"), other);
  EXPECT_EQ(Cli("list").out, "red\tHD1.zip\n");  // nothing else was left in the folder
}

TEST_F(backup_Cli, SendRefusesACodeThatIsNoCode) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  WriteFile(backups_ / "vraag.zip", ZipBytes({"afdel_functie.dbf"}));
  for (const char* answer : {"code-empty", "code-nul", "code-escape", "code-long", "code-huge",
                             "exception-escape"}) {
    SCOPED_TRACE(answer);
    server.set_raw_answer(remoting::misbehaving::Named(answer));
    // For every misbehaving answer, nothing reaches standard output and no success sentence is
    // printed.
    Outcome sent = Cli("--server " + server.url() + " send vraag.zip");
    EXPECT_EQ(sent.status, 1);
    EXPECT_EQ(sent.out, "");
    EXPECT_EQ(sent.err.find("De backup is verzonden."), std::string::npos) << sent.err;
    // No escape or bell characters from the server's reply reach the terminal, and the error stays
    // short.
    EXPECT_EQ(sent.err.find_first_of("\x1b\x07"), std::string::npos) << sent.err;
    EXPECT_LT(sent.err.size(), 500u) << sent.err;
  }
}

TEST_F(backup_Cli, SlowServersMeetTheDeadlinesOfTheSettings) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  const BackupTool tool = MakeTool("tavinorbackup-cli");
  // Written through a tool into settings_file_, which the CLI reads through
  // TAVINOR_BACKUP_SETTINGS.
  tool.settings().Write("HelpdeskAnswerSeconds", "1");
  tool.settings().Write("HelpdeskRateSeconds", "1");
  tool.settings().Write("HelpdeskMinimumRate", "100");
  for (const char* answer : {"silent", "drip-headers", "continue", "drip"}) {
    SCOPED_TRACE(answer);
    server.set_raw_answer(remoting::misbehaving::Named(answer));
    Outcome fetched = Cli("--server " + server.url() + " fetch HD1");
    EXPECT_EQ(fetched.status, 1);
    // Fetch failures carry the general error sentence; send failures start with the program's
    // name.
    EXPECT_EQ(fetched.err.rfind("Er is een fout opgetreden: the ", 0), 0u) << fetched.err;
    Outcome sent = Cli("--server " + server.url() + " send loonaangifte.xml");
    EXPECT_EQ(sent.status, 1);
    EXPECT_EQ(sent.err.rfind("tavinorbackup-cli: ", 0), 0u) << sent.err;
  }
  // No partly fetched HD1.zip is left; loonaangifte.xml, which was sent here, is not listed as a
  // backup.
  EXPECT_EQ(Cli("list").out, "");
}

// The largest resident size of the programs this test has waited for, in kB.
long ChildrenPeakKilobytes() {
  // RUSAGE_CHILDREN covers only children that have ended and been waited for; on Linux ru_maxrss
  // is the largest of them, in kilobytes, not a sum.
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

TEST_F(backup_Cli, AFetchOfAnySizeKeepsMemorySmall) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  ASSERT_EQ(Cli("list").status, 0);
  // Taken after one plain run, so the program's own footprint is in the baseline.
  const long baseline = ChildrenPeakKilobytes();

  // 128 << 20 is 134217728 bytes, streamed to disk in full.
  server.set_raw_answer(remoting::misbehaving::ZipOfZeros(uint64_t{128} << 20));
  Outcome fetched = Cli("--server " + server.url() + " fetch GROOT");
  ASSERT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(fs::file_size(backups_ / "GROOT.zip"), (uint64_t{128} << 20) + 118);
  fs::remove(backups_ / "GROOT.zip");

  // 64 megabytes is 64 × 1048576 = 67108864 bytes, the limit in the expected message.
  MakeTool("tavinorbackup-cli").settings().Write("HelpdeskMaxMegabytes", "64");
  // This reply inflates to 1 GiB, far past the limit, and must be refused.
  server.set_raw_answer(remoting::misbehaving::InflatingTo(uint64_t{1} << 30));
  Outcome bomb = Cli("--server " + server.url() + " fetch BOM");
  EXPECT_EQ(bomb.status, 1);
  EXPECT_NE(bomb.err.find("the reply inflates to more than the limit of 67108864 bytes"), std::string::npos)
      << bomb.err;
  EXPECT_EQ(Cli("list").out, "");
  // Memory does not follow the size of the reply.
  EXPECT_LT(ChildrenPeakKilobytes(), baseline + 16 * 1024);
}

TEST_F(backup_Cli, NamesAreBareFileNamesOfTheBackupFolder) {
  const fs::path uploads = root_ / "uploads";
  remoting::HelpdeskStore store(uploads);
  remoting::LoopbackServer server(store);
  WriteFile(root_ / "secret.txt", "secret");
  // Each name has folder parts or is an absolute path, and each is refused with the name exactly
  // as given.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--yes delete ../tavinor", "../tavinor"},
      {"--yes delete " + Quote(root_ / "secret.txt"), (root_ / "secret.txt").string()},
      {"--yes restore ../../secret.txt", "../../secret.txt"},
      {"--server " + server.url() + " send ../../secret.txt", "../../secret.txt"},
      {"email ../../secret.txt", "../../secret.txt"},
  };
  for (const auto& [arguments, name] : cases) {
    SCOPED_TRACE(arguments);
    Outcome refused = Cli(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, texts::NotABackupName(name) + "\n");
  }
  EXPECT_EQ(ReadFile(program_ / "tavinor"), "#!/bin/sh\n");
  EXPECT_EQ(ReadFile(root_ / "secret.txt"), "secret");
  // The store's upload folder stays empty, so nothing was sent.
  EXPECT_TRUE(fs::is_empty(uploads));
}

TEST_F(backup_Cli, EmailFailsWhenTheMailProgramDoes) {
  // A fake xdg-email placed ahead of the real one on PATH; owner_all makes it executable, and the
  // shell expands "$PATH" when the command runs.
  WriteFile(root_ / "bin" / "xdg-email", "#!/bin/sh\nexit 3\n");
  fs::permissions(root_ / "bin" / "xdg-email", fs::perms::owner_all);
  // Not a real archive: email needs only a bare name in the backup folder.
  WriteFile(backups_ / "vraag.zip", "zip");
  environment_ += " PATH=" + Quote(root_ / "bin") + ":\"$PATH\"";
  Outcome failed = Cli("email vraag.zip");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, texts::MailProgramFailed("xdg-email", "afsluitcode 3") + "\n");
  WriteFile(root_ / "bin" / "xdg-email", "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(Cli("email vraag.zip").status, 0);
}

TEST_F(backup_Cli, SendMentionsTheClipboardOnlyWhenTheCodeIsOnIt) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  WriteFile(backups_ / "vraag.zip", "zip");
  const std::string sentence = "De code is op het klembord geplaatst";

  // Runs without a display (environment_ unsets DISPLAY), so the code cannot be placed on the
  // clipboard.
  Outcome without = Cli("--server " + server.url() + " send vraag.zip");
  ASSERT_EQ(without.status, 0) << without.err;
  const std::string code = without.out.substr(0, without.out.find('\n'));
  EXPECT_EQ(without.err, texts::UploadDone("helpdesk@quarel.nl", code, false) + "\n");
  EXPECT_FALSE(Has(without.err, sentence));

  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed: the clipboard on a display is not tested";
  // Replaces the prefix rather than adding to it, so DISPLAY is no longer unset.
  environment_ = "env -u WAYLAND_DISPLAY DISPLAY=" + display.name();
  Outcome with = Cli("--server " + server.url() + " send vraag.zip");
  ASSERT_EQ(with.status, 0) << with.err;
  const std::string second = with.out.substr(0, with.out.find('\n'));
  std::string pasted;
  // Reads the clipboard back through the same virtual display.
  ASSERT_EQ(RunCommand("DISPLAY=" + display.name() + " xclip -o -selection clipboard", &pasted), 0)
      << "xclip is needed with a display";
  EXPECT_EQ(pasted, second);
  EXPECT_EQ(with.err, texts::UploadDone("helpdesk@quarel.nl", second, true) + "\n");
}

// Restores onto a data folder that is a 1 MB tmpfs, in a mount namespace of its own.
TEST_F(backup_Cli, ARestoreThatDoesNotFitOnTheDiskChangesNothing) {
  // unshare -rm gives a user and mount namespace of its own, where mounting a tmpfs needs no
  // privileges; this first mount only probes whether that works and vanishes with its namespace.
  if (RunCommand("unshare -rm sh -c 'mount -t tmpfs -o size=1m tmpfs " + Quote(data_) + "' 2>/dev/null") != 0) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here: the full-disk restore is not tested";
  }
  // A 20 MB table of zeros packs into a small archive that unpacks beyond the disk.
  WriteFile(data_ / "nul.dbf", std::string(20 << 20, '\0'));
  // Made from the real data folder, with the 20 MB table in it.
  ASSERT_EQ(Cli("make " + Quote(backups_ / "groot.zip")).status, 0);
  ASSERT_LT(fs::file_size(backups_ / "groot.zip"), 200000u);
  // The script mounts an empty 1 MB tmpfs over the data folder, puts one current file in it,
  // restores, and then prints the exit status, the folder listing and that file.
  const std::string script = "mount -t tmpfs -o size=1m tmpfs " + Quote(data_) +
                             " && echo huidig > " + Quote(data_ / "afdel_functie.dbf") + " && " +
                             CommandLine("--yes restore groot.zip") + " 2>&1; echo status=$?; ls -A " +
                             Quote(data_) + "; cat " + Quote(data_ / "afdel_functie.dbf");
  std::string out;
  RunCommand("unshare -rm sh -c " + Quote(script), &out);
  EXPECT_TRUE(Has(out, "Er is te weinig ruimte om de backup terug te zetten: in \"" + data_.string() + "\"")) << out;
  // Status 1, and the folder holds only the original file with its old content: nothing was partly
  // restored.
  EXPECT_TRUE(Has(out, "status=1\nafdel_functie.dbf\nhuidig\n")) << out;
}

TEST_F(backup_Cli, RefusesWithoutThePayrollProgramAndExplainsUsage) {
  const fs::path empty = root_ / "leeg";
  fs::create_directories(empty);
  // The empty folder has no tavinor program.
  Outcome refused = Cli("list", empty);
  EXPECT_EQ(refused.status, 1);
  // The window's warning, then which folder was looked in.
  EXPECT_EQ(refused.err, std::string(texts::kRegistryMissing) +
                             "\ntavinorbackup-cli: het programma \"tavinor\" staat niet in de map \"" +
                             empty.string() + "/\".\n");

  EXPECT_EQ(Cli("--help").status, 0);
  // Usage errors exit with status 2: no command, a missing name, an unknown command or an unknown
  // option; --help exits with 0.
  EXPECT_EQ(Cli("").status, 2);
  EXPECT_EQ(Cli("restore").status, 2);
  EXPECT_EQ(Cli("frobnicate").status, 2);
  EXPECT_EQ(Cli("--bogus list").status, 2);
  // A text file given as an archive fails with status 1, and the error mentions zip.
  Outcome not_zip = Cli("restore-file " + Quote(data_ / "readme.txt"));
  EXPECT_EQ(not_zip.status, 1);
  EXPECT_NE(not_zip.err.find("zip"), std::string::npos) << not_zip.err;
}

}  // namespace
}  // namespace tavinor::backup::testing

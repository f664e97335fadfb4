// Sending, fetching and e-mailing backups: against the loopback helpdesk
// service over real HTTP, and a stand-in mail program.

#include <algorithm>

#include "backup/core/errors.h"
#include "backup/core/texts.h"
#include "backup_fixture.h"
#include "platform/remoting/helpdesk_store.h"
#include "platform/remoting/loopback_server.h"
#include "platform/remoting/misbehaving_answers.h"

namespace tavinor::backup::testing {
namespace {

// Every file in the folder, temporary ones included.
std::vector<std::string> FilesIn(const fs::path& folder) {
  // Names are sorted because directory_iterator yields entries in no set order; sorted, a listing
  // can be compared with a fixed vector such as {"ABC123.zip", "loonaangifte.xml"}, which also
  // shows that no temporary file was left behind.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class backup_Helpdesk : public BackupFixture {
 protected:
  // Each call builds a tool aimed at the given helpdesk URL and at the mail program under
  // root_/bin, and runs SetUp and then Activate before returning it, so every test starts from an
  // active tool.
  BackupTool HelpdeskTool(const std::string& url) {
    ToolOptions options;
    options.program_folder = program_;
    options.executable_name = "tavinorbackup";
    options.settings_file = settings_file_;
    options.payroll_running = [] { return false; };
    options.helpdesk_url = url;
    // Tests that need the mail program write a shell script at this path; one test removes it to
    // see Email throw.
    options.mail_program = (root_ / "bin" / "xdg-email").string();
    BackupTool tool(options);
    tool.SetUp(ui_);
    tool.Activate(ui_);
    return tool;
  }

  // store_ is declared before server_, so it exists when server_ is built from it and is destroyed
  // only after server_.
  remoting::HelpdeskStore store_;
  remoting::LoopbackServer server_{store_};
};

TEST_F(backup_Helpdesk, SendPutsTheCodeOnTheClipboardAndInTheMessage) {
  BackupTool tool = HelpdeskTool(server_.url());
  WriteFile(backups_ / "vraag.zip", Noise(20000, 3));
  // With no backup selected, the send fails before any upload; the single clipboard entry checked
  // below comes from the second call alone.
  EXPECT_FALSE(tool.SendToHelpdesk(ui_, std::nullopt));
  ASSERT_TRUE(tool.SendToHelpdesk(ui_, "vraag.zip"));
  ASSERT_EQ(ui_.clipboard.size(), 1u);
  // The code given back by the service is read from the clipboard and used to pull the upload
  // straight from the store, where it must equal the same Noise(20000, 3) bytes written to
  // vraag.zip.
  const std::string code = ui_.clipboard[0];
  const std::string sent = Noise(20000, 3);
  EXPECT_EQ(store_.Receive(code), remoting::Bytes(sent.begin(), sent.end()));
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text,
            "De backup is verzonden. Stuur de volgende code naar de helpdesk (helpdesk@quarel.nl) "
            "met uw vraag: " + code +
                "\r\nDe code is op het klembord geplaatst, u kunt deze plakken met ctrl+v.");
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Information);
  // The reported progress must go past the file's 20000 bytes, so progress was reported while the
  // upload ran.
  EXPECT_GT(ui_.last_progress, 20000u);
}

TEST_F(backup_Helpdesk, SendAndEmailTakeOnlyBackupsOfTheBackupFolder) {
  const fs::path log = root_ / "mail-args.txt";
  // The script writes the log only if it runs, so the missing log checked at the end shows that
  // Email never started the mail program for a refused name.
  WriteFile(root_ / "bin" / "xdg-email", "#!/bin/sh\necho called > " + Quote(log) + "\n");
  // owner_all gives the script the execute bit it needs to be run.
  fs::permissions(root_ / "bin" / "xdg-email", fs::perms::owner_all);
  WriteFile(root_ / "secret.txt", "secret");
  BackupTool tool = HelpdeskTool(server_.url());
  // One name climbs out of the backup folder with "..", and the other is an absolute path to a
  // file elsewhere; both must be refused.
  for (const std::string& name : {std::string("../../secret.txt"), (root_ / "secret.txt").string()}) {
    SCOPED_TRACE(name);
    messages_.Clear();
    EXPECT_FALSE(tool.SendToHelpdesk(ui_, name));
    EXPECT_FALSE(tool.Email(ui_, name));
    // Each name gives exactly two messages, one from SendToHelpdesk and one from Email, and both
    // are the NotABackupName text for that name.
    EXPECT_EQ(messages_.texts(), std::vector<std::string>(2, texts::NotABackupName(name)));
  }
  EXPECT_TRUE(ui_.clipboard.empty());
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(backup_Helpdesk, WithoutAClipboardTheMessageLeavesItsSentenceOut) {
  // SetClipboard still records the text but returns false, as when no clipboard can be used; the
  // send must succeed anyway.
  struct NoClipboard : ScriptedInteraction {
    bool SetClipboard(const std::string& text) override {
      clipboard.push_back(text);
      return false;
    }
  } ui;
  BackupTool tool = HelpdeskTool(server_.url());
  WriteFile(backups_ / "vraag.zip", "zip");
  ASSERT_TRUE(tool.SendToHelpdesk(ui, "vraag.zip"));
  ASSERT_EQ(ui.clipboard.size(), 1u);
  // The message ends right after the code: without a working clipboard, the sentence about pasting
  // with ctrl+v is left out.
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{"De backup is verzonden. Stuur de volgende code naar de "
                                                        "helpdesk (helpdesk@quarel.nl) met uw vraag: " +
                                                        ui.clipboard[0]});
}

TEST_F(backup_Helpdesk, FetchSavesUnderTheCodeAndAsksBeforeReplacing) {
  BackupTool tool = HelpdeskTool(server_.url());
  const std::string first = ZipBytes({"afdel_functie.dbf"});
  const std::string second = ZipBytes({"afdel_functie.dbf", "DATABASE.INI"});
  // Each fetch puts the archive in the store under ABC123 and queues ABC123 as the answer to the
  // code question, so every call saves to the same ABC123.zip.
  const auto fetch = [&](const std::string& archive) {
    store_.Put("ABC123", remoting::Bytes(archive.begin(), archive.end()));
    ui_.text_answers.push_back("ABC123");
    return tool.FetchFromHelpdesk(ui_);
  };
  // The counter is read first so the test can check that a successful fetch refreshes the list
  // exactly once.
  const int changes = ui_.list_changes;
  ASSERT_TRUE(fetch(first)) << tool.last_error();
  EXPECT_EQ(ReadFile(backups_ / "ABC123.zip"), first);
  EXPECT_EQ(ui_.list_changes, changes + 1);
  // The title and the prompt of the code question are recorded as one string, joined by '|'.
  EXPECT_EQ(ui_.asked_titles[0], "Backup ophalen|Voer de code in om de backup op te halen:");
  // A first fetch under a new code asks for no confirmation and shows no message.
  EXPECT_TRUE(messages_.messages().empty());

  // The same code again: the earlier backup goes only when the user says so.
  messages_.QueueAnswer(ui::Answer::No);
  // Answering No keeps the earlier archive, and the fetch returns false.
  EXPECT_FALSE(fetch(second));
  EXPECT_EQ(ReadFile(backups_ / "ABC123.zip"), first);
  messages_.QueueAnswer(ui::Answer::Yes);
  ASSERT_TRUE(fetch(second)) << tool.last_error();
  EXPECT_EQ(ReadFile(backups_ / "ABC123.zip"), second);
  // messages_ is not cleared, so it holds one replace question from the No fetch and one from the
  // Yes fetch; index 1 is the second.
  ASSERT_EQ(messages_.messages().size(), 2u);
  EXPECT_EQ(messages_.messages()[1].text, texts::ConfirmReplaceFetched("ABC123.zip"));
  EXPECT_EQ(messages_.messages()[1].buttons, ui::Buttons::YesNo);
  // Neither the refused nor the accepted fetch leaves a temporary file; loonaangifte.xml was
  // already in the backup folder.
  EXPECT_EQ(FilesIn(backups_), (std::vector<std::string>{"ABC123.zip", "loonaangifte.xml"}));
}

TEST_F(backup_Helpdesk, FetchKeepsOnlyAZipArchiveWithEntries) {
  BackupTool tool = HelpdeskTool(server_.url());
  const std::string good = ZipBytes({"afdel_functie.dbf"});
  WriteFile(backups_ / "HD1.zip", good);
  // A bare end-of-central-directory record, its four-byte signature followed by 18 zero bytes, is
  // a well-formed zip with zero entries.
  const std::string empty_zip = std::string("PK\x05\x06") + std::string(18, '\0');  // no entries
  // Each download here must be refused: plain text, one byte, a truncated zip, a zip with no
  // entries, and one megabyte of zeros.
  const std::vector<std::pair<const char*, std::string>> answers = {
      {"a text", "Dit is geen backup maar een tekst"},
      {"one byte", "P"},
      {"half a zip", good.substr(0, good.size() / 2)},
      {"a zip without entries", empty_zip},
      {"zeros", std::string(1 << 20, '\0')},
  };
  for (const auto& [name, bytes] : answers) {
    SCOPED_TRACE(name);
    messages_.Clear();
    // Because HD1.zip already exists, the replace question comes first; answering Yes leaves the
    // content check as the only thing that can refuse the download.
    messages_.QueueAnswer(ui::Answer::Yes);  // replacing is allowed; the check still holds
    store_.Put("HD1", remoting::Bytes(bytes.begin(), bytes.end()));
    ui_.text_answers.push_back("HD1");
    EXPECT_FALSE(tool.FetchFromHelpdesk(ui_));
    // Message 0 is the replace question and message 1 is the error; the earlier HD1.zip must keep
    // its bytes and no other file may appear.
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_EQ(messages_.messages()[1].text, texts::ErrorOccurred(texts::FetchedNotABackup()));
    EXPECT_EQ(messages_.messages()[1].icon, ui::Icon::Error);
    EXPECT_EQ(ReadFile(backups_ / "HD1.zip"), good);
    EXPECT_EQ(FilesIn(backups_), (std::vector<std::string>{"HD1.zip", "loonaangifte.xml"}));
  }
}

TEST_F(backup_Helpdesk, TransferDeadlinesComeFromTheSettings) {
  // The raw answer is set before the tool is built; with it the fetch must fail on the rate check
  // configured below.
  server_.set_raw_answer(remoting::misbehaving::DripBody());
  BackupTool tool = HelpdeskTool(server_.url());
  // The limits are written after the tool was built, and the expected error quotes 100 and 1, so
  // the fetch reads them from the settings when it runs.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"HelpdeskRateSeconds", "1"}, {"HelpdeskMinimumRate", "100"}}) {
    tool.settings().Write(name, value);
  }
  ui_.text_answers.push_back("HD2");
  EXPECT_FALSE(tool.FetchFromHelpdesk(ui_));
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text,
            texts::ErrorOccurred("the transfer moved fewer than 100 bytes per second for 1 seconds"));
  // The failed transfer leaves no partial file in the backup folder.
  EXPECT_EQ(FilesIn(backups_), std::vector<std::string>{"loonaangifte.xml"});

  // The window's cancel button stops a transfer that would wait long.
  server_.set_raw_answer(remoting::misbehaving::Silent());
  // cancel_after makes the scripted window report its cancel button while the silent server keeps
  // the transfer waiting; the fetch then ends with kTransferCancelled and shows no message.
  ui_.cancel_after = 2;
  ui_.text_answers.push_back("HD2");
  messages_.Clear();
  EXPECT_FALSE(tool.FetchFromHelpdesk(ui_));
  EXPECT_EQ(tool.last_error(), texts::kTransferCancelled);
  EXPECT_TRUE(messages_.messages().empty());
  EXPECT_EQ(FilesIn(backups_), std::vector<std::string>{"loonaangifte.xml"});
}

TEST_F(backup_Helpdesk, FetchFailuresAreReportedAndWriteNothing) {
  BackupTool tool = HelpdeskTool(server_.url());
  // The six answers are used in order by the six fetches below; the cancelled and empty answers
  // give no message at all.
  ui_.text_answers.push_back(std::nullopt);          // cancelled: silent
  ui_.text_answers.push_back(std::string());         // empty: silent
  // A code the store does not hold leads to the kFetchEmpty warning, which is shown[0] below.
  ui_.text_answers.push_back(std::string("ONBEKEND"));  // the service has nothing
  ui_.text_answers.push_back(std::string("../../prog/tavinor"));
  ui_.text_answers.push_back(std::string("a/b"));
  ui_.text_answers.push_back(std::string("bad code"));  // the service raises "Invalid code"
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(tool.FetchFromHelpdesk(ui_));

  const std::vector<ui::Message>& shown = messages_.messages();
  // Four messages in all: the kFetchEmpty warning, one error for each of the two codes with path
  // characters, and the service's own "Invalid code".
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, texts::kFetchEmpty);
  EXPECT_EQ(shown[0].icon, ui::Icon::Warning);
  EXPECT_EQ(shown[1].text, "Er is een fout opgetreden: de code \"../../prog/tavinor\" bevat tekens "
                           "die niet in een bestandsnaam mogen staan.");
  EXPECT_EQ(shown[1].icon, ui::Icon::Error);
  // For "a/b" only the error prefix is checked.
  EXPECT_EQ(shown[2].text.rfind("Er is een fout opgetreden: ", 0), 0u);
  EXPECT_EQ(shown[3].text, "Er is een fout opgetreden: Invalid code");
  // No backup was saved for any code, and the program's tavinor file keeps its content.
  EXPECT_EQ(ListBackups(backups_), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(program_ / "tavinor"), "#!/bin/sh\n");
}

TEST_F(backup_Helpdesk, FetchWithoutAServiceShowsTheError) {
  // The server is built and destroyed inside the block, so url points at a server that has been
  // shut down.
  std::string url;
  {
    remoting::HelpdeskStore gone;
    remoting::LoopbackServer closed(gone);
    url = closed.url();
  }
  BackupTool tool = HelpdeskTool(url);
  ui_.text_answers.push_back(std::string("ABC"));
  // A failed connection is reported as an error message, not thrown.
  EXPECT_FALSE(tool.FetchFromHelpdesk(ui_));
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text.rfind("Er is een fout opgetreden: ", 0), 0u);
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Error);
}

TEST_F(backup_Helpdesk, EmailHandsTheBackupToTheMailProgram) {
  const fs::path log = root_ / "mail-args.txt";
  // The script prints each argument on its own line into the log and then exits with status 3,
  // which the tool must treat as a composer that did not open.
  WriteFile(root_ / "bin" / "xdg-email",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + Quote(log) +
                "\nexit 3\n");
  fs::permissions(root_ / "bin" / "xdg-email", fs::perms::owner_all);
  BackupTool tool = HelpdeskTool(server_.url());
  WriteFile(backups_ / "vraag.zip", "zip");
  // Without a selection, Email fails before starting the mail program, so no log exists.
  EXPECT_FALSE(tool.Email(ui_, std::nullopt));
  EXPECT_FALSE(fs::exists(log));
  const int changes = ui_.list_changes;
  // A composer that did not open is a failure the user must hear of.
  EXPECT_FALSE(tool.Email(ui_, "vraag.zip"));
  // The arguments are the subject, the body, the full path of the backup to attach, and then the
  // recipient as the last argument.
  EXPECT_EQ(ReadFile(log), "--subject\nAanlevering tavinor backup-bestand\n--body\n"
                           "Omschrijving van de vraag / melding:\n--attach\n" +
                               (backups_ / "vraag.zip").string() +
                               "\nHelpdesk Quarel Vendrolix <helpdesk@quarel.nl>\n");
  // The list is refreshed once even though the mail program failed.
  EXPECT_EQ(ui_.list_changes, changes + 1);
  // The exit status 3 shows up as "afsluitcode 3"; the same text is shown as a warning and kept as
  // last_error.
  const std::string failed = texts::MailProgramFailed((root_ / "bin" / "xdg-email").string(), "afsluitcode 3");
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{failed});
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Warning);
  EXPECT_EQ(tool.last_error(), failed);

  // Once the mail program opens the message, the rest is the user's.
  WriteFile(root_ / "bin" / "xdg-email", "#!/bin/sh\nexit 0\n");
  messages_.Clear();
  // Exit status 0 counts as success and shows nothing.
  EXPECT_TRUE(tool.Email(ui_, "vraag.zip"));
  EXPECT_TRUE(messages_.messages().empty());

  fs::remove(root_ / "bin" / "xdg-email");
  // With no mail program at all, Email throws BackupError instead of returning false.
  EXPECT_THROW(tool.Email(ui_, "vraag.zip"), BackupError);
}

}  // namespace
}  // namespace tavinor::backup::testing

// Sending, fetching and e-mailing backups: against the loopback helpdesk
// service over real HTTP, and a stand-in mail program.

#include "backup/core/errors.h"
#include "backup/core/texts.h"
#include "backup_fixture.h"
#include "platform/remoting/helpdesk_store.h"
#include "platform/remoting/loopback_server.h"

namespace tavinor::backup::testing {
namespace {

class backup_Helpdesk : public BackupFixture {
 protected:
  BackupTool HelpdeskTool(const std::string& url) {
    ToolOptions options;
    options.program_folder = program_;
    options.executable_name = "tavinorbackup";
    options.settings_file = settings_file_;
    options.payroll_running = [] { return false; };
    options.helpdesk_url = url;
    options.mail_program = (root_ / "bin" / "xdg-email").string();
    BackupTool tool(options);
    tool.SetUp(ui_);
    tool.Activate(ui_);
    return tool;
  }

  remoting::HelpdeskStore store_;
  remoting::LoopbackServer server_{store_};
};

TEST_F(backup_Helpdesk, SendPutsTheCodeOnTheClipboardAndInTheMessage) {
  BackupTool tool = HelpdeskTool(server_.url());
  WriteFile(backups_ / "vraag.zip", Noise(20000, 3));
  EXPECT_FALSE(tool.SendToHelpdesk(ui_, std::nullopt));
  ASSERT_TRUE(tool.SendToHelpdesk(ui_, "vraag.zip"));
  ASSERT_EQ(ui_.clipboard.size(), 1u);
  const std::string code = ui_.clipboard[0];
  const std::string sent = Noise(20000, 3);
  EXPECT_EQ(store_.Receive(code), remoting::Bytes(sent.begin(), sent.end()));
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text,
            "De backup is verzonden. Stuur de volgende code naar de helpdesk (helpdesk@quarel.nl) "
            "met uw vraag: " + code +
                "\r\nDe code is op het klembord geplaatst, u kunt deze plakken met ctrl+v.");
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Information);
  EXPECT_GT(ui_.last_progress, 20000u);
}

TEST_F(backup_Helpdesk, SendAndEmailTakeOnlyBackupsOfTheBackupFolder) {
  const fs::path log = root_ / "mail-args.txt";
  WriteFile(root_ / "bin" / "xdg-email", "#!/bin/sh\necho called > " + Quote(log) + "\n");
  fs::permissions(root_ / "bin" / "xdg-email", fs::perms::owner_all);
  WriteFile(root_ / "secret.txt", "secret");
  BackupTool tool = HelpdeskTool(server_.url());
  for (const std::string& name : {std::string("../../secret.txt"), (root_ / "secret.txt").string()}) {
    SCOPED_TRACE(name);
    messages_.Clear();
    EXPECT_FALSE(tool.SendToHelpdesk(ui_, name));
    EXPECT_FALSE(tool.Email(ui_, name));
    EXPECT_EQ(messages_.texts(), std::vector<std::string>(2, texts::NotABackupName(name)));
  }
  EXPECT_TRUE(ui_.clipboard.empty());
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(backup_Helpdesk, WithoutAClipboardTheMessageLeavesItsSentenceOut) {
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
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{"De backup is verzonden. Stuur de volgende code naar de "
                                                        "helpdesk (helpdesk@quarel.nl) met uw vraag: " +
                                                        ui.clipboard[0]});
}

TEST_F(backup_Helpdesk, FetchSavesUnderTheCodeAndReplacesAnEarlierFetch) {
  BackupTool tool = HelpdeskTool(server_.url());
  for (const std::string& content : {std::string("first"), std::string(9000, 'z')}) {
    store_.Put("ABC123", remoting::Bytes(content.begin(), content.end()));
    ui_.text_answers.push_back("ABC123");
    const int changes = ui_.list_changes;
    ASSERT_TRUE(tool.FetchFromHelpdesk(ui_)) << tool.last_error();
    EXPECT_EQ(ReadFile(backups_ / "ABC123.zip"), content);
    EXPECT_EQ(ui_.list_changes, changes + 1);
  }
  EXPECT_EQ(ui_.asked_titles[0], "Backup ophalen|Voer de code in om de backup op te halen:");
  EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(backup_Helpdesk, FetchFailuresAreReportedAndWriteNothing) {
  BackupTool tool = HelpdeskTool(server_.url());
  ui_.text_answers.push_back(std::nullopt);          // cancelled: silent
  ui_.text_answers.push_back(std::string());         // empty: silent
  ui_.text_answers.push_back(std::string("ONBEKEND"));  // the service has nothing
  ui_.text_answers.push_back(std::string("../../prog/tavinor"));
  ui_.text_answers.push_back(std::string("a/b"));
  ui_.text_answers.push_back(std::string("bad code"));  // the service raises "Invalid code"
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(tool.FetchFromHelpdesk(ui_));

  const std::vector<ui::Message>& shown = messages_.messages();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, texts::kFetchEmpty);
  EXPECT_EQ(shown[0].icon, ui::Icon::Warning);
  EXPECT_EQ(shown[1].text, "Er is een fout opgetreden: de code \"../../prog/tavinor\" bevat tekens "
                           "die niet in een bestandsnaam mogen staan.");
  EXPECT_EQ(shown[1].icon, ui::Icon::Error);
  EXPECT_EQ(shown[2].text.rfind("Er is een fout opgetreden: ", 0), 0u);
  EXPECT_EQ(shown[3].text, "Er is een fout opgetreden: Invalid code");
  EXPECT_EQ(ListBackups(backups_), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(program_ / "tavinor"), "#!/bin/sh\n");
}

TEST_F(backup_Helpdesk, FetchWithoutAServiceShowsTheError) {
  std::string url;
  {
    remoting::HelpdeskStore gone;
    remoting::LoopbackServer closed(gone);
    url = closed.url();
  }
  BackupTool tool = HelpdeskTool(url);
  ui_.text_answers.push_back(std::string("ABC"));
  EXPECT_FALSE(tool.FetchFromHelpdesk(ui_));
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text.rfind("Er is een fout opgetreden: ", 0), 0u);
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Error);
}

TEST_F(backup_Helpdesk, EmailHandsTheBackupToTheMailProgram) {
  const fs::path log = root_ / "mail-args.txt";
  WriteFile(root_ / "bin" / "xdg-email",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + Quote(log) +
                "\nexit 3\n");
  fs::permissions(root_ / "bin" / "xdg-email", fs::perms::owner_all);
  BackupTool tool = HelpdeskTool(server_.url());
  WriteFile(backups_ / "vraag.zip", "zip");
  EXPECT_FALSE(tool.Email(ui_, std::nullopt));
  EXPECT_FALSE(fs::exists(log));
  const int changes = ui_.list_changes;
  // A composer that did not open is a failure the user must hear of.
  EXPECT_FALSE(tool.Email(ui_, "vraag.zip"));
  EXPECT_EQ(ReadFile(log), "--subject\nAanlevering tavinor backup-bestand\n--body\n"
                           "Omschrijving van de vraag / melding:\n--attach\n" +
                               (backups_ / "vraag.zip").string() +
                               "\nHelpdesk Quarel Vendrolix <helpdesk@quarel.nl>\n");
  EXPECT_EQ(ui_.list_changes, changes + 1);
  const std::string failed = texts::MailProgramFailed((root_ / "bin" / "xdg-email").string(), "afsluitcode 3");
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{failed});
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Warning);
  EXPECT_EQ(tool.last_error(), failed);

  // Once the mail program opens the message, the rest is the user's.
  WriteFile(root_ / "bin" / "xdg-email", "#!/bin/sh\nexit 0\n");
  messages_.Clear();
  EXPECT_TRUE(tool.Email(ui_, "vraag.zip"));
  EXPECT_TRUE(messages_.messages().empty());

  fs::remove(root_ / "bin" / "xdg-email");
  EXPECT_THROW(tool.Email(ui_, "vraag.zip"), BackupError);
}

}  // namespace
}  // namespace tavinor::backup::testing

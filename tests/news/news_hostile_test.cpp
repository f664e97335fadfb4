// The viewer against hostile documents and servers on loopback, with the real
// window offscreen: nothing a news server sends freezes the window's event
// loop, makes it read local files, runs an update nobody vouched for, or
// leaves the user with a misleading status.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

#include "news/core/crash_settings.h"
#include "news/core/daily_check.h"
#include "news/core/news_settings.h"
#include "news/core/update_verification.h"
#include "news/window/form_updates_en_nieuws.h"
#include "news/window/news_printing.h"
#include "platform/crashreport/crash_dispatch.h"
#include "tests/news/news_fixture.h"

namespace tavinor::news::testing {
namespace {

const QString kNewsPath = QStringLiteral("/quarel/TAV2012.html");

// Builds open repeated times, then "diep", then close repeated times. For example,
// Nested("<b><i>", "</i></b>", 3500) gives 7000 open tags.
QString Nested(const char* open, const char* close, int times) {
  return QString::fromLatin1(open).repeated(times) + QStringLiteral("diep") +
         QString::fromLatin1(close).repeated(times);
}

// The document has no properties: with empty versie and url, no update is offered.
QByteArray Body(const QString& body) { return NewsHtml({}, {}, {}, {}, body); }

// Notices when anything opens the pipe for reading: it opens the writing end
// whenever a reader waits, so the reader gets an empty file, never a hang.
class PipeReadDetector {
 public:
  explicit PipeReadDetector(const QString& path) : path_(QFile::encodeName(path)) {
    // The mode 0600 gives the pipe to its owner only.
    mkfifo(path_.constData(), 0600);
    thread_ = std::thread([this] {
      while (!stop_) {
        // A non-blocking open for writing fails unless some reader already has the pipe open, so
        // success means a reader is waiting.
        const int fd = open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          read_ = true;
          // Closing the writing end at once gives the waiting reader end of file instead of
          // leaving it blocked.
          close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~PipeReadDetector() {
    // Setting stop_ before the join ends the polling loop within one 2 ms sleep.
    stop_ = true;
    thread_.join();
  }
  bool read() const { return read_; }

 private:
  QByteArray path_;
  // Both flags are shared between the test thread and the polling thread, so they are atomic.
  std::atomic<bool> stop_{false};
  std::atomic<bool> read_{false};
  std::thread thread_;
};

class news_Hostile : public NewsTest {
 protected:
  // The window, shown, once its news fetch (if any) has ended.
  std::unique_ptr<TFormUpdatesEnNieuws> ShowWindow(UpdateActions actions = {}) {
    auto window = std::make_unique<TFormUpdatesEnNieuws>(Environment(), std::move(actions));
    window->show();
    // This is an EXPECT and not an ASSERT, so the window is still returned after a timeout and the
    // test's own checks report what is wrong.
    EXPECT_TRUE(WaitFor([&] { return !window->session().newsDownload().isBusy(); }));
    QTest::qWait(50);  // painted
    return window;
  }
  static QString Shown(TFormUpdatesEnNieuws& window) { return window.view()->toPlainText(); }
  static QString ErrorLine(TFormUpdatesEnNieuws& window) {
    // The label's text counts only while the label is visible, so stale text in a hidden label
    // reads as no error.
    return window.errorLabel()->isVisible() ? window.errorLabel()->text() : QString();
  }
};

TEST_F(news_Hostile, DocumentsThatWouldHoldTheLayoutUpAreFlattenedOrRefused) {
  const QByteArray kept = Body(QStringLiteral("<p>Bewaard</p>"));
  const struct {
    const char* name;
    QByteArray body;
    QString shows;  // a text the view shows; empty: the document is refused
  } cases[] = {
      {"100000 nested blocks", Body(Nested("<div>", "</div>", 100000)), QString()},
      {"5000 nested blocks", Body(Nested("<div>", "</div>", 5000)), QStringLiteral("diep")},
      {"20 nested tables in under 1 kB", Nested("<table><tr><td>", "</td></tr></table>", 20).toUtf8(),
       QStringLiteral("diep")},
      {"7000 nested inline tags", Body(Nested("<b><i>", "</i></b>", 3500)), QStringLiteral("diep")},
      {"100000 paragraphs", Body(QStringLiteral("<p>x</p>").repeated(100000)), QString()},
      {"a million letters", Body(QStringLiteral("<p>") + QString(1000000, u'x') + QStringLiteral("</p>")),
       QString()},
  };
  // Each case starts again from the kept cache and day number 2. Because 2 is not today, IsNewsDue
  // holds and the window fetches.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(cachedFile(), kept);
    WriteSettings(QStringLiteral("LastWebCheckInt"), QStringLiteral("2"));
    server_.serve(kNewsPath, {200, "OK", c.body});
    LoopWatch watch;
    auto window = ShowWindow();
    EXPECT_LT(watch.longestStallMs(), kMaxStallMs);
    // requestsFor counts every request since the server started, so it includes the earlier cases
    // of this loop.
    EXPECT_EQ(server_.requestsFor(kNewsPath) > 0, true);
    if (!c.shows.isNull()) {
      EXPECT_TRUE(Shown(*window).contains(c.shows)) << Shown(*window).left(200).toStdString();
      EXPECT_EQ(ErrorLine(*window), QString());
      // An accepted document is cached byte for byte, and today's day number is stored, so no
      // second fetch happens today.
      EXPECT_EQ(ReadFile(cachedFile()), c.body);  // kept once shown
      EXPECT_EQ(ReadSetting(QStringLiteral("LastWebCheckInt")), QString::number(TodayNumber()));
    } else {
      // A refused document leaves the cache and the stored day as they were, so the next start
      // fetches again.
      EXPECT_TRUE(ErrorLine(*window).startsWith(
          QStringLiteral("Fout: (TAV2012) Het nieuws is te groot om te tonen (meer dan ")))
          << ErrorLine(*window).toStdString();
      EXPECT_EQ(Shown(*window), QStringLiteral("Bewaard"));  // what was shown stays
      EXPECT_EQ(ReadFile(cachedFile()), kept);               // never cached
      EXPECT_EQ(ReadSetting(QStringLiteral("LastWebCheckInt")), QStringLiteral("2"));
    }
  }
}

TEST_F(news_Hostile, ACachedCopyThatCannotBeShownIsDroppedAtStart) {
  // Offline, the only candidates are the oversized cached copy and the shipped file.
  online_ = false;
  WriteFile(cachedFile(), Body(QStringLiteral("<p>x</p>").repeated(100000)));
  WriteFile(shippedFile(), Body(QStringLiteral("<p>Meegeleverd</p>")));
  LoopWatch watch;
  auto window = ShowWindow();
  EXPECT_LT(watch.longestStallMs(), kMaxStallMs);
  EXPECT_EQ(Shown(*window), QStringLiteral("Meegeleverd"));
  // The copy that cannot be shown is deleted, not merely skipped.
  EXPECT_FALSE(QFile::exists(cachedFile()));
  EXPECT_TRUE(ErrorLine(*window).contains(QStringLiteral("te groot"))) << ErrorLine(*window).toStdString();
}

TEST_F(news_Hostile, ThousandsOfVersionMarkersTakeOnePass) {
  // Each marker sits in its own bold run, so the once-per-run rule replaces all 4000.
  server_.serve(kNewsPath, {200, "OK", Body(QStringLiteral("<p>") +
                                            QStringLiteral("<b>*VERSION*</b> ").repeated(4000) +
                                            QStringLiteral("</p>"))});
  LoopWatch watch;
  auto window = ShowWindow();
  EXPECT_LT(watch.longestStallMs(), kMaxStallMs);
  // 2012.1.0 is the file version 2012.1.0.0 without its last number.
  EXPECT_EQ(Shown(*window).count(QStringLiteral("2012.1.0")), 4000);
  EXPECT_FALSE(Shown(*window).contains(QStringLiteral("*VERSION*")));
}

TEST_F(news_Hostile, TheDocumentMakesTheViewReadNoLocalFile) {
  const QString pipe = temp_.filePath(QStringLiteral("pijp"));
  PipeReadDetector detector(pipe);
  const QString file = QUrl::fromLocalFile(pipe).toString();
  // The pipe is named through every kind of reference the markup offers, both as an absolute file
  // URL and by the relative name "pijp".
  server_.serve(kNewsPath,
                {200, "OK",
                 QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\">"
                                "<style>@import url(%1); p { background-image: url('%1'); }</style></head>"
                                "<body background=\"%1\"><p style=\"background-image: url(%1)\">Tekst</p>"
                                "<p><img src=\"%1\" width=\"20\" height=\"20\"><img src=\"pijp\"></p>"
                                "<table background=\"%1\"><tr><td background=\"%1\">cel</td></tr></table>"
                                "</body></html>")
                     .arg(file)
                     .toUtf8()});
  LoopWatch watch;
  auto window = ShowWindow();
  // Grabbing paints the view, which is when a loaded image or background would be read.
  window->grab();  // paints the view with whatever it would load
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(temp_.filePath(QStringLiteral("nieuws.pdf")));
  // Printing lays the document out again for the printer, which is another point where referenced
  // resources could be read.
  EXPECT_EQ(PrintNews(*window->session().document(), printer, window->jobTitle()), 1);
  // The wait gives a late read time to reach the detector before it is checked.
  QTest::qWait(100);
  EXPECT_LT(watch.longestStallMs(), kMaxStallMs);
  EXPECT_TRUE(Shown(*window).contains(QStringLiteral("Tekst")));
  EXPECT_FALSE(detector.read()) << "the view opened a local file the document named";
}

TEST_F(news_Hostile, AHangingCrashServerHoldsNeitherTheWindowNorTheExit) {
  Answer hanging;
  hanging.silent = true;
  // The crash path reads the request and never answers.
  server_.serve(QStringLiteral("/crashmanager/melding.php"), hanging);
  WriteSettings(QStringLiteral("CrashServer"), server_.base());
  // The crash reports are written into the test's temporary folder.
  qputenv("TAVINOR_CRASH_DIR", temp_.filePath(QStringLiteral("rapporten")).toUtf8());
  // Offline, no news fetch runs beside the crash upload.
  online_ = false;
  auto window = ShowWindow();

  std::optional<crashreport::Handling> handling;
  QElapsedTimer exit_time;
  {
    // The policy is installed only for this block; leaving the block stands in for ending the
    // program.
    crashreport::ScopedPolicy policy(
        CrashPolicy(NewsSettings(settingsFile()), "/opt/tavinor/bin/morvel", "2012.1.0.0"));
    LoopWatch watch;
    // A zero-delay shot runs Handle inside the event loop, so the LoopWatch sees any time that
    // Handle blocks the loop.
    QTimer::singleShot(0, window.get(), [&] {
      handling = crashreport::Handle(std::make_exception_ptr(std::runtime_error("kapot")));
    });
    ASSERT_TRUE(WaitFor([&] { return server_.requestsFor(QStringLiteral("/crashmanager/melding.php")) == 1; }));
    // The upload stays hanging for another 300 ms, and the loop must keep turning meanwhile.
    QTest::qWait(300);
    EXPECT_LT(watch.longestStallMs(), kMaxStallMs);
    ASSERT_TRUE(handling.has_value());
    ASSERT_TRUE(handling->upload.has_value());
    EXPECT_TRUE(handling->file.has_value());
    // The timer starts just before the policy goes out of scope, so it measures only that
    // teardown.
    exit_time.start();
  }  // as at the end of the program
  // Dividing the deadline plus 2 s by one millisecond gives a plain count of milliseconds to
  // compare with elapsed().
  EXPECT_LT(exit_time.elapsed(), (crashreport::kUploadDeadline + std::chrono::seconds(2)) / std::chrono::milliseconds(1));
  // Read after teardown, the hung upload reports that nothing was sent, together with an error
  // text.
  const crashreport::UploadResult upload = handling->upload->get();
  EXPECT_FALSE(upload.sent);
  EXPECT_FALSE(upload.error.empty());
  // The variable is removed again so later tests write their reports to the default place.
  qunsetenv("TAVINOR_CRASH_DIR");
}

class news_HostileUpdate : public news_Hostile {
 protected:
  void SetUp() override {
    news_Hostile::SetUp();
    script_ = "#!/bin/sh\nexit 0\n";
    // The script is served only over HTTPS, and the digest in the news matches it, so only the
    // news transport differs between cases.
    tls_server_.serve(QStringLiteral("/setup.sh"), {200, "OK", script_});
    // The action records the start instead of running anything; the assignment yields true, which
    // is returned as success.
    actions_.start_update = [this](const QString&) { return started_ = true; };
    actions_.end_process = [](int) {};
    // Reaching this action means the user was offered a copy to save instead of a run.
    actions_.choose_save_file = [this](const QString& proposed) {
      offered_copy_ = true;
      return temp_.filePath(QStringLiteral("kopie-") + proposed);
    };
  }
  // Clicks "Download" and answers Yes to the one question that follows.
  std::vector<std::string> Update(TFormUpdatesEnNieuws& window) {
    // The recorded messages and both flags are cleared before each click, so each call reports
    // only its own effects.
    messages_.Clear();
    started_ = offered_copy_ = false;
    // A single queued Yes answers the single question that is expected.
    messages_.QueueAnswer(ui::Answer::Yes);
    EXPECT_TRUE(window.downloadButton()->isVisible());
    window.downloadButton()->click();
    EXPECT_TRUE(WaitFor([&] { return !window.session().updateDownload().isBusy(); }));
    return messages_.texts();
  }

  QByteArray script_;
  UpdateActions actions_;
  bool started_ = false;
  bool offered_copy_ = false;
};

TEST_F(news_HostileUpdate, RunsOnlyOnTheWordOfADocumentThatCameOverHttps) {
  const QByteArray news = NewsHtml(QStringLiteral("2012.2.0"), tls_server_.url(QStringLiteral("/setup.sh")).toString(),
                                   {}, Sha256Hex(script_));
  const struct {
    const char* name;
    LoopbackServer* news_server;
    bool runs;
  } cases[] = {{"news over plain http", &server_, false}, {"news over https", &tls_server_, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a cached copy, the first start must fetch.
    QFile::remove(cachedFile());
    WriteSettings(QStringLiteral("LastWebCheckInt"), QStringLiteral("2"));
    WriteSettings(QStringLiteral("NewsServer"), c.news_server->base());
    c.news_server->serve(kNewsPath, {200, "OK", news});
    // Fetched now, then from the cache at the next start of the day.
    for (const char* start : {"fetched", "cached"}) {
      SCOPED_TRACE(start);
      auto window = ShowWindow(actions_);
      const std::vector<std::string> asked = Update(*window);
      // Over HTTPS the run question is asked; over HTTP the not-verified notice is shown instead
      // and a copy is offered.
      EXPECT_EQ(asked, std::vector<std::string>{c.runs ? kUpdateQuestion : kUpdateNotVerified});
      EXPECT_EQ(started_, c.runs);
      EXPECT_EQ(offered_copy_, !c.runs);
    }
    // Over both starts, each server sees exactly one request, which confirms that the second start
    // used the cache.
    EXPECT_EQ(c.news_server->requestsFor(kNewsPath), 1);
  }
}

TEST_F(news_Hostile, CachedFilesNotTheUsersOwnAreIgnoredAndRemoved) {
  // Offline, a cached file that is refused leaves only the shipped copy.
  online_ = false;
  WriteFile(shippedFile(), Body(QStringLiteral("<p>Meegeleverd</p>")));
  const QByteArray planted = NewsHtml(QStringLiteral("2012.2.0"), QStringLiteral("https://x.nl/u.sh"), {}, {},
                                      QStringLiteral("<p>Geplant</p>"));
  const QByteArray cached = QFile::encodeName(cachedFile());
  const struct {
    const char* name;
    std::function<bool()> plant;  // false: cannot be done here
  } cases[] = {
      {"a file of another user",
       [&] {
         WriteFile(cachedFile(), planted);
         // Only root can give a file to another owner; without root, the short-circuit returns
         // false and the case is skipped.
         return geteuid() == 0 && chown(cached.constData(), 65534, 65534) == 0;
       }},
      {"a link to a file",
       [&] {
         const QString elsewhere = temp_.filePath(QStringLiteral("elders.html"));
         WriteFile(elsewhere, planted);
         // On Unix, QFile::link creates a symbolic link.
         return QFile::link(elsewhere, cachedFile());
       }},
      {"a pipe", [&] { return mkfifo(cached.constData(), 0666) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.plant()) {
      std::printf("skipped: %s cannot be planted by this user\n", c.name);
      // The planted file is removed so the next case starts with no cached file.
      QFile::remove(cachedFile());
      continue;
    }
    LoopWatch watch;
    auto window = ShowWindow();
    EXPECT_LT(watch.longestStallMs(), kMaxStallMs);
    EXPECT_EQ(Shown(*window), QStringLiteral("Meegeleverd"));
    // The planted document names another version and an address, so a visible button would mean it
    // was read.
    EXPECT_FALSE(window->downloadButton()->isVisible());
    // exists() follows links, so a dangling link reads as absent; isSymLink catches that case.
    EXPECT_FALSE(QFileInfo(cachedFile()).exists() || QFileInfo(cachedFile()).isSymLink());
  }
}

TEST_F(news_Hostile, ASlowServerIsCutOffWithAPlainReason) {
  Answer silent;
  silent.silent = true;
  server_.serve(QStringLiteral("/stil"), silent);
  // One byte with a 100 ms pause after each gives 100 bytes in about 10 s. Every byte keeps the
  // inactivity timer alive, so only the overall deadline can end this download.
  server_.serve(QStringLiteral("/druppel"), {200, "OK", QByteArray(100, 'x'), 1, 100});
  const struct {
    const char* name;
    const char* path;
    const char* error;
  } cases[] = {
      {"no answer", "/stil", "De server heeft niet op tijd geantwoord (1 s niets ontvangen)."},
      {"one byte at a time", "/druppel", "De server heeft het antwoord niet op tijd gestuurd (niet binnen 2 s)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Download::Options options;
    options.agent = "morvel-test";
    // The messages show the limits as whole seconds: 500 ms of silence as 1 s, the 1500 ms
    // deadline as 2 s.
    options.inactivity_timeout_ms = 500;
    options.deadline_ms = 1500;
    Download download(options);
    QElapsedTimer took;
    took.start();
    download.start(server_.url(QString::fromLatin1(c.path)));
    ASSERT_TRUE(WaitFor([&] { return !download.isBusy(); }));
    // 5000 ms is well under the 10 s the trickle needs, so passing shows that the deadline cut the
    // download off.
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(download.state(), Download::State::Failed);
    EXPECT_EQ(download.errorText().toStdString(), c.error);
    // Nothing received before the failure is kept.
    EXPECT_TRUE(download.content().isEmpty());
  }
}

TEST_F(news_Hostile, StatusesSayWhatHappenedAsText) {
  const QString http_news = server_.url(kNewsPath).toString();
  const struct {
    const char* name;
    LoopbackServer* news_server;
    Answer answer;
    QString error;
  } cases[] = {
      {"redirect from https to http", &tls_server_,
       {302, "Found", {}, 0, 0, "Location: " + http_news.toUtf8() + "\r\n"},
       QStringLiteral("Fout: (TAV2012) Doorverwijzing naar %1 geweigerd: van een beveiligde (https) naar een "
                      "onbeveiligde (http) verbinding.")
           .arg(http_news)},
      {"redirect to a file", &server_,
       {301, "Moved Permanently", {}, 0, 0, "Location: file:///etc/passwd\r\n"},
       QStringLiteral("Fout: (TAV2012) Doorverwijzing naar file:///etc/passwd geweigerd: alleen http- en "
                      "https-adressen zijn toegestaan.")},
      {"markup in the reason phrase", &server_,
       {500, "<b>Kapot</b> <a href=\"https://x.nl/\">klik</a>"},
       QStringLiteral("Fout: (TAV2012) 500 <b>Kapot</b> <a href=\"https://x.nl/\">klik</a>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(QStringLiteral("NewsServer"), c.news_server->base());
    WriteSettings(QStringLiteral("LastWebCheckInt"), QStringLiteral("2"));
    c.news_server->serve(kNewsPath, c.answer);
    auto window = ShowWindow();
    EXPECT_EQ(ErrorLine(*window).toStdString(), c.error.toStdString());
    // With plain text format, the label shows the markup as text instead of rendering a link.
    EXPECT_EQ(window->errorLabel()->textFormat(), Qt::PlainText);
  }
}

// Receives the links the desktop is asked to open.
class MailCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> links;
 public slots:
  void open(const QUrl& url) { links << url; }
};

TEST_F(news_Hostile, MailLinksCarryNoAttachments) {
  online_ = false;
  auto window = ShowWindow();
  MailCatcher catcher;
  // URLs with the mailto scheme now go to the catcher instead of the desktop.
  QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
  // Emitting anchorClicked acts like a click on the link. The URL carries attach, Attachment in
  // another case, and %61ttach, which decodes to attach; all three must go, while subject and body
  // stay, encoded as before.
  emit window->view()->anchorClicked(QUrl(QStringLiteral(
      "mailto:helpdesk@quarel.nl?subject=Vraag%20%26%20antwoord&attach=/etc/passwd"
      "&Attachment=%2Froot%2F.ssh%2Fid_rsa&%61ttach=x&body=Hallo")));
  // When attach is the only item, the whole query goes, leaving no trailing question mark.
  emit window->view()->anchorClicked(QUrl(QStringLiteral("mailto:helpdesk@quarel.nl?attach=/etc/passwd")));
  // The handler is removed so later tests do not route to a destroyed catcher.
  QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
  ASSERT_EQ(catcher.links.size(), 2);
  EXPECT_EQ(catcher.links[0].toString(QUrl::FullyEncoded).toStdString(),
            "mailto:helpdesk@quarel.nl?subject=Vraag%20%26%20antwoord&body=Hallo");
  EXPECT_EQ(catcher.links[1].toString(QUrl::FullyEncoded).toStdString(), "mailto:helpdesk@quarel.nl");
}

}  // namespace
}  // namespace tavinor::news::testing

#include "news_hostile_test.moc"

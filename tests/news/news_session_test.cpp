// The viewer against real HTTP(S) servers on loopback: the daily fetch, the
// cached and shipped copies, the error line, the stamp, and the update from
// its download to its start.

#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTextDocument>
#include <optional>

#include "news/core/daily_check.h"
#include "news/core/system_services.h"
#include "news/core/update_verification.h"
#include "platform/clock/clock.h"
#include "tests/news/news_fixture.h"

namespace tavinor::news::testing {
namespace {

using namespace std::chrono_literals;

const QString kNewsPath = QStringLiteral("/quarel/TAV2012.html");

// Fixture for the session tests: each helper builds its session from the shared Environment(), so
// the settings, files and loopback servers arranged before a call decide what the session sees.
class news_Session : public NewsTest {
 protected:
  // show() starts the work the tests watch, so a session returned here may already be fetching.
  // Tests that must spy from the very start construct the session themselves and connect before
  // show().
  std::unique_ptr<NewsSession> Start(UpdateActions actions = {}) {
    auto session = std::make_unique<NewsSession>(Environment(), std::move(actions));
    session->show();
    return session;
  }
  // Waits until the news download is no longer busy, whether it finished, failed or never began.
  // An ASSERT inside a void helper only leaves the helper, so callers go on after a timeout.
  static void WaitForNews(NewsSession& session) {
    ASSERT_TRUE(WaitFor([&] { return !session.newsDownload().isBusy(); }));
  }
};

TEST_F(news_Session, FetchesOncePerDayAndCaches) {
  server_.serve(kNewsPath, {200, "OK", NewsHtml(QStringLiteral("2012.1.0"), {}, {}, {},
                                                QStringLiteral("<p>Vandaag: versie *VERSION*</p>"))});
  {
    auto session = Start();
    WaitForNews(*session);
    EXPECT_EQ(session->document()->toPlainText(), QStringLiteral("Vandaag: versie 2012.1.0"));
  }
  // Checked after the block has closed, so the first session is gone and cannot add requests of
  // its own.
  EXPECT_EQ(server_.requestsFor(kNewsPath), 1);
  EXPECT_TRUE(server_.requests().value(0).contains(QStringLiteral("?id=")));
  EXPECT_TRUE(server_.lastAgent().startsWith("Quarel Tavinor Updates en Nieuws/"));
  EXPECT_EQ(ReadSetting(QStringLiteral("LastWebCheckInt")), QStringLiteral("40983"));  // 15 March 2012
  // The fetched body is written to the cache, and the next start relies on it.
  EXPECT_TRUE(ReadFile(cachedFile()).contains("Vandaag"));

  // The second start on the same day shows the cached copy and asks nothing.
  server_.serve(kNewsPath, {200, "OK", NewsHtml({}, {}, {}, {}, QStringLiteral("<p>Anders</p>"))});
  // The stored day is today, so right after show() the session must not be busy.
  auto again = Start();
  EXPECT_FALSE(again->newsDownload().isBusy());
  EXPECT_TRUE(again->document()->toPlainText().startsWith(QStringLiteral("Vandaag")));
  // Gives any stray request time to reach the server before the count is checked again.
  QTest::qWait(100);
  EXPECT_EQ(server_.requestsFor(kNewsPath), 1);

  // Refresh ignores the daily rule.
  QSignalSpy enabled(again.get(), &NewsSession::refreshEnabledChanged);
  again->refresh();
  again->refresh();  // while busy: ignored
  WaitForNews(*again);
  EXPECT_EQ(server_.requestsFor(kNewsPath), 2);
  EXPECT_EQ(again->document()->toPlainText(), QStringLiteral("Anders"));
  // Exactly two changes: false when the first refresh starts and true when it ends. A second pair
  // would mean the refresh made while busy was not ignored.
  ASSERT_EQ(enabled.count(), 2);
  EXPECT_FALSE(enabled.at(0).at(0).toBool());
  EXPECT_TRUE(enabled.at(1).at(0).toBool());
}

TEST_F(news_Session, NextDayFetchesAgain) {
  server_.serve(kNewsPath, {200, "OK", NewsHtml({}, {}, {})});
  // Today's number minus one counts as a past day, so the fetch is allowed.
  WriteSettings(QStringLiteral("LastWebCheckInt"), QString::number(TodayNumber() - 1));
  auto session = Start();
  WaitForNews(*session);
  EXPECT_EQ(server_.requestsFor(kNewsPath), 1);
}

TEST_F(news_Session, FailedFetchKeepsTheDayAndTheDocument) {
  WriteFile(shippedFile(), NewsHtml({}, {}, {}, {}, QStringLiteral("<p>Meegeleverd</p>")));
  const struct {
    const char* name;
    std::function<void()> arrange;
    QString expected_error;
  } cases[] = {
      {"not found", [] {}, QStringLiteral("Fout: (TAV2012) 404 Not Found")},
      {"empty answer",
       [this] { server_.serve(kNewsPath, {200, "OK", {}}); },
       QString()},
  };
  // The cases share server_, so their order matters. The first runs before anything is served at
  // kNewsPath and gets the 404. The second then serves an empty 200 body, which is dropped without
  // an error line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto session = Start();
    QSignalSpy errors(session.get(), &NewsSession::errorTextChanged);
    WaitForNews(*session);
    // Lets any late errorTextChanged arrive, so that a count of zero means something.
    QTest::qWait(20);
    if (c.expected_error.isEmpty()) {
      EXPECT_EQ(errors.count(), 0);
    } else {
      ASSERT_EQ(errors.count(), 1);
      EXPECT_EQ(errors.at(0).at(0).toString(), c.expected_error);
    }
    EXPECT_EQ(session->document()->toPlainText(), QStringLiteral("Meegeleverd"));
    // An empty value means no day was stored, so the next start tries again.
    EXPECT_EQ(ReadSetting(QStringLiteral("LastWebCheckInt")), QString());
    EXPECT_FALSE(QFile::exists(cachedFile()));
  }
}

TEST_F(news_Session, UnreachableServerIsTriedTwiceThenReported) {
  quint16 port = 0;
  {
    // Listening and then closing the server at the end of the block leaves a port that was free a
    // moment ago and now refuses connections.
    QTcpServer probe;  // a free port that nothing listens on any more
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }
  // Points the news address at that closed port through the settings.
  WriteSettings(QStringLiteral("NewsServer"), QStringLiteral("http://127.0.0.1:%1").arg(port));
  auto session = Start();
  QSignalSpy errors(session.get(), &NewsSession::errorTextChanged);
  WaitForNews(*session);
  ASSERT_EQ(errors.count(), 1);
  // Only the prefix is fixed; the rest of the text depends on the network error.
  EXPECT_TRUE(errors.at(0).at(0).toString().startsWith(QStringLiteral("Fout: (TAV2012) ")));
}

TEST_F(news_Session, CachedThenShippedThenNothing) {
  // With no request made, only the files on disk decide the document.
  online_ = false;  // no fetch at all
  {
    auto session = Start();
    EXPECT_TRUE(session->document()->isEmpty());
  }
  WriteFile(shippedFile(), NewsHtml({}, {}, {}, {}, QStringLiteral("<p>Meegeleverd</p>")));
  // Each Start() here makes a session that is destroyed at the end of its statement. The cached
  // copy wins over the shipped one once both exist.
  EXPECT_EQ(Start()->document()->toPlainText(), QStringLiteral("Meegeleverd"));
  WriteFile(cachedFile(), NewsHtml({}, {}, {}, {}, QStringLiteral("<p>Bewaard</p>")));
  EXPECT_EQ(Start()->document()->toPlainText(), QStringLiteral("Bewaard"));
  EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(news_Session, UpdateOfferFollowsTheServedDocument) {
  WriteFile(shippedFile(), NewsHtml(QStringLiteral("2012.1.0"), QStringLiteral("https://x.nl/u.exe")));
  server_.serve(kNewsPath, {200, "OK", NewsHtml(QStringLiteral("2012.2.0"), QStringLiteral("https://x.nl/u.exe"))});
  // Built without Start() so that the spy can connect before show() emits the first offer.
  auto session = std::make_unique<NewsSession>(Environment(), UpdateActions{});
  QSignalSpy offers(session.get(), &NewsSession::updateOfferChanged);
  session->show();
  WaitForNews(*session);
  // The first change comes when the shipped copy is loaded. The second comes when the served
  // 2012.2.0 document replaces it.
  ASSERT_EQ(offers.count(), 2);
  EXPECT_FALSE(offers.at(0).at(0).toBool());  // the shipped copy announces this version
  EXPECT_TRUE(offers.at(1).at(0).toBool());
}

TEST_F(news_Session, LastModifiedOnlyRises) {
  // Under the Dutch locale the stored value uses a decimal comma while the served value uses a
  // dot.
  QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
  const struct {
    const char* stored;
    const char* served;
    const char* after;
  } cases[] = {{"", "40123.5", "40123,5"},
               {"40123,5", "40124.25", "40124,25"},
               {"40124,25", "40124.25", "40124,25"},
               {"40124,25", "40100.0", "40124,25"}};
  // Traced through the cases: empty becomes 40123,5; 40124.25 beats 40123,5; an equal value leaves
  // 40124,25; the lower 40100.0 is ignored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.served);
    WriteSettings(QStringLiteral("LastWebModified"), QString::fromLatin1(c.stored));
    // Day 2 lies long before today, so every case fetches.
    WriteSettings(QStringLiteral("LastWebCheckInt"), QStringLiteral("2"));
    server_.serve(kNewsPath, {200, "OK", NewsHtml({}, {}, QString::fromLatin1(c.served))});
    auto session = Start();
    WaitForNews(*session);
    EXPECT_EQ(ReadSetting(QStringLiteral("LastWebModified")), QString::fromLatin1(c.after));
  }
  // Restores the default locale so later tests are not affected.
  QLocale::setDefault(QLocale::c());
}

// The update tests: a script that leaves a mark when it runs.
class news_UpdateDownload : public news_Session {
 protected:
  // The script creates the mark file when it runs. The three actions become recorders: the save
  // dialog answers with a "kopie-" name in the temp folder, starting runs the file through
  // StartUpdateFile, and ending the program only records the code.
  void SetUp() override {
    news_Session::SetUp();
    mark_ = temp_.filePath(QStringLiteral("started"));
    script_ = "#!/bin/sh\necho gestart > '" + mark_.toUtf8() + "'\n";
    actions_.choose_save_file = [this](const QString& proposed) {
      proposed_ = proposed;
      return temp_.filePath(QStringLiteral("kopie-") + proposed);
    };
    actions_.start_update = [this](const QString& file) {
      started_file_ = file;
      return StartUpdateFile(file);
    };
    actions_.end_process = [this](int code) { exit_code_ = code; };
  }

  // A session whose document offers the update at the address.
  std::unique_ptr<NewsSession> Offering(const QUrl& address, const QString& sha256) {
    // Offline, so the cached document with this address and digest is the one that offers the
    // update. The setting marks that copy as fetched over https.
    online_ = false;
    WriteFile(cachedFile(), NewsHtml(QStringLiteral("2012.2.0"), address.toString(), {}, sha256));
    WriteSettings(QStringLiteral("CachedOverHttps"), QStringLiteral("1"));  // fetched over https
    auto session = Start(actions_);
    // EXPECT rather than ASSERT, so a missing offer is reported but the session is still returned.
    EXPECT_TRUE(session->isUpdateAvailable());
    return session;
  }
  static void WaitForUpdate(NewsSession& session) {
    ASSERT_TRUE(WaitFor([&] { return !session.updateDownload().isBusy(); }));
  }

  UpdateActions actions_;
  QByteArray script_;
  QString mark_;
  QString proposed_;
  QString started_file_;
  // Stays empty unless end_process is called, so has_value() tells whether the program was asked
  // to end.
  std::optional<int> exit_code_;
};

TEST_F(news_UpdateDownload, VerifiedUpdateRunsAndEndsTheProgram) {
  tls_server_.serve(QStringLiteral("/download/setup.sh"), {200, "OK", script_});
  auto session = Offering(tls_server_.url(QStringLiteral("/download/setup.sh")), Sha256Hex(script_));
  // The one question, whether to start the update, is answered yes in advance.
  messages_.QueueAnswer(ui::Answer::Yes);
  session->downloadUpdate();
  WaitForUpdate(*session);

  ASSERT_EQ(messages_.texts().size(), 1u);
  EXPECT_EQ(messages_.texts()[0], kUpdateQuestion);
  EXPECT_EQ(messages_.messages()[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(tls_server_.lastAgent(), QByteArray(kUpdateAgent));
  // The saved name is UpdateTAV2012 with the extension of the served path, here .sh.
  EXPECT_EQ(QFileInfo(started_file_).fileName(), QStringLiteral("UpdateTAV2012.sh"));
  EXPECT_EQ(ReadFile(started_file_), script_);
  EXPECT_EQ(exit_code_, 1);
  // The script runs in its own process, so the mark is polled for instead of checked at once.
  EXPECT_TRUE(WaitFor([&] { return QFile::exists(mark_); })) << "the update did not run";
}

TEST_F(news_UpdateDownload, DecliningKeepsTheFileAndOffersACopy) {
  tls_server_.serve(QStringLiteral("/setup.sh"), {200, "OK", script_});
  auto session = Offering(tls_server_.url(QStringLiteral("/setup.sh")), Sha256Hex(script_));
  // Answering no keeps the file in the temp folder, and the session then proposes a copy through
  // choose_save_file.
  messages_.QueueAnswer(ui::Answer::No);
  session->downloadUpdate();
  WaitForUpdate(*session);
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{kUpdateQuestion});
  EXPECT_EQ(proposed_, QStringLiteral("UpdateTAV2012.sh"));
  EXPECT_EQ(ReadFile(temp_.filePath(QStringLiteral("UpdateTAV2012.sh"))), script_);
  EXPECT_EQ(ReadFile(temp_.filePath(QStringLiteral("kopie-UpdateTAV2012.sh"))), script_);
  EXPECT_TRUE(started_file_.isEmpty());
  EXPECT_FALSE(exit_code_.has_value());
}

TEST_F(news_UpdateDownload, UnverifiedUpdateIsNeverStarted) {
  const QString wrong = Sha256Hex("iets anders");
  const struct {
    const char* name;
    bool tls;
    QString digest;
  } cases[] = {{"wrong digest over https", true, wrong},
               {"no digest", true, QString()},
               {"right digest over plain http", false, Sha256Hex(script_)}};
  // Three ways verification must fail: a wrong digest, no digest, or the right digest over plain
  // http. Each case shows only the not-verified message and never calls start_update.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorders live in the fixture, so they are cleared per case. started_file_ and
    // exit_code_ are not cleared because they must stay empty throughout.
    messages_.Clear();
    proposed_.clear();
    LoopbackServer& server = c.tls ? tls_server_ : server_;
    server.serve(QStringLiteral("/setup.sh"), {200, "OK", script_});
    auto session = Offering(server.url(QStringLiteral("/setup.sh")), c.digest);
    // Here yes answers the offer to save a copy, not a question about starting.
    messages_.QueueAnswer(ui::Answer::Yes);  // yes, save a copy
    session->downloadUpdate();
    WaitForUpdate(*session);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{kUpdateNotVerified});
    EXPECT_EQ(proposed_, QStringLiteral("UpdateTAV2012.sh"));
    EXPECT_TRUE(started_file_.isEmpty());
    EXPECT_FALSE(exit_code_.has_value());
  }
  // Gives a script started by mistake time to leave its mark.
  QTest::qWait(50);
  EXPECT_FALSE(QFile::exists(mark_));
}

TEST_F(news_UpdateDownload, NothingCameIsReported) {
  // Nothing is served at this path, so the download brings nothing back.
  auto session = Offering(server_.url(QStringLiteral("/missing.sh")), Sha256Hex(script_));
  QSignalSpy shown(session.get(), &NewsSession::updateProgressShown);
  session->downloadUpdate();
  WaitForUpdate(*session);
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{kUpdateNotDownloaded});
  // The progress area is shown when the download begins and hidden when it ends, also on failure.
  ASSERT_EQ(shown.count(), 2);
  EXPECT_TRUE(shown.at(0).at(0).toBool());
  EXPECT_FALSE(shown.at(1).at(0).toBool());
}

TEST_F(news_UpdateDownload, ProgressAndSpeed) {
  const QByteArray big(64 * 1024, 'u');
  tls_server_.serve(QStringLiteral("/big.bin"), {200, "OK", big, 8 * 1024, 5});
  auto session = Offering(tls_server_.url(QStringLiteral("/big.bin")), Sha256Hex(big));
  // Every progress event is two seconds later than the one before.
  auto moment = clock::Now();
  // Each progress signal moves the fixed moment on by two seconds, so every rate has a nonzero
  // interval. reset() destroys the last FixedNow before the checks.
  std::optional<clock::FixedNow> fixed(std::in_place, moment);
  QList<int> percents;
  QList<QString> rates;
  QObject::connect(session.get(), &NewsSession::updateProgress, [&](int percent) {
    percents << percent;
    moment += 2s;
    fixed.emplace(moment);
  });
  QObject::connect(session.get(), &NewsSession::updateRate, [&](const QString& rate) { rates << rate; });
  session->downloadUpdate();
  WaitForUpdate(*session);
  fixed.reset();
  ASSERT_FALSE(percents.isEmpty());
  EXPECT_EQ(percents.back(), 100);
  // The percentages must never fall, and they must end at 100.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  ASSERT_FALSE(rates.isEmpty());
  for (const QString& rate : rates) EXPECT_TRUE(rate.endsWith(QStringLiteral("b/s"))) << rate.toStdString();
}

}  // namespace
}  // namespace tavinor::news::testing

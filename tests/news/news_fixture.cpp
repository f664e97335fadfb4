/*
 * Sets up what the viewer's tests share. A global gtest environment creates one QApplication
 * before the first test and destroys it after the last one. NewsTest points the NewsServer setting
 * at its plain loopback server and builds a NewsEnvironment over its three temporary folders.
 * LoopWatch samples the event loop with a 20 ms timer to find its longest stall. Settings are read
 * and written through QSettings in INI format under one fixed key prefix, so the tests and the
 * code under test see the same values.
 */
#include "tests/news/news_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>
#include <ctime>

namespace tavinor::news::testing {
namespace {

// The widgets need one QApplication for the whole test program.
class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // argc and argv are static because QApplication keeps references to them, so they must outlive
    // the application object.
    static int argc = 1;
    static char name[] = "news_tests";
    static char* argv[] = {name, nullptr};
    // An application is made only if none exists yet; otherwise application_ stays empty and
    // TearDown has nothing to destroy.
    if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
  }
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};

// AddGlobalTestEnvironment takes ownership of the environment. Registering it during static
// initialisation makes SetUp run before any test in the program.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

const QString kKey = QStringLiteral("Software/Quarel Tavinor Updates en Nieuws/instellingen/");

}  // namespace

// Only the url is HTML-escaped, so an address containing & stays valid inside the attribute; the
// body goes in as given, so callers can pass markup. The five-argument arg fills %1 to %5 in one
// pass, so a % inside a value is not substituted again.
QByteArray NewsHtml(const QString& versie, const QString& url, const QString& last_modified,
                    const QString& sha256, const QString& body) {
  return (QStringLiteral("<html><head><meta charset=\"utf-8\">\n"
                         "<meta name=\"Versie\" content=\"%1\">\n<meta name=\"Url\" content=\"%2\">\n"
                         "<meta name=\"LastModified\" content=\"%3\">\n<meta name=\"Sha256\" content=\"%4\">\n"
                         "</head><body>%5</body></html>")
              .arg(versie, url.toHtmlEscaped(), last_modified, sha256, body))
      .toUtf8();
}

struct LoopWatch::State {
  QTimer timer;
  QElapsedTimer since_last;
  qint64 longest = 0;
};

LoopWatch::LoopWatch() : state_(std::make_unique<State>()) {
  state_->since_last.start();
  State* state = state_.get();
  // Each timeout records the gap since the previous one and restarts the clock. For example, if
  // the loop is held for 900 ms, the next timeout sets longest to at least 900.
  QObject::connect(&state_->timer, &QTimer::timeout, [state] {
    state->longest = std::max(state->longest, state->since_last.restart());
  });
  // With a 20 ms period, ordinary gaps stay near 20 ms, so only real stalls approach kMaxStallMs.
  state_->timer.start(20);
}

LoopWatch::~LoopWatch() = default;

qint64 LoopWatch::longestStallMs() const {
  // The time since the last turn counts as well: the loop may be held now.
  return std::max(state_->longest, state_->since_last.elapsed());
}

clock::TimePoint NewsTest::Noon() {
  std::tm noon{};
  noon.tm_year = 2012 - 1900;
  noon.tm_mon = 2;
  noon.tm_mday = 15;
  noon.tm_hour = 12;
  // tm_mon counts from zero, and tm_isdst -1 lets mktime decide on daylight saving, so the time
  // point is noon in local time.
  noon.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&noon));
}

void NewsTest::SetUp() {
  ASSERT_TRUE(temp_.isValid() && program_.isValid() && config_.isValid());
  // Every window fetches from the plain HTTP server unless the test overwrites NewsServer itself.
  WriteSettings(QStringLiteral("NewsServer"), server_.base());
}

NewsEnvironment NewsTest::Environment() const {
  NewsEnvironment environment;
  environment.product_code = QStringLiteral("TAV2012");
  environment.temp_folder = temp_.path();
  environment.program_folder = program_.path();
  environment.file_version = QStringLiteral("2012.1.0.0");
  environment.settings_file = settingsFile();
  // online_ is read each time the check is called, so a test can set it to false before it shows a
  // window.
  environment.has_connection = [this](const QUrl&) { return online_; };
  environment.trusted_certificates = LoopbackServer::Certificate();
  return environment;
}

void NewsTest::WriteSettings(const QString& name, const QString& value) {
  QSettings settings(settingsFile(), QSettings::IniFormat);
  settings.setValue(kKey + name, value);
}

QString NewsTest::ReadSetting(const QString& name) const {
  QSettings settings(settingsFile(), QSettings::IniFormat);
  return settings.value(kKey + name).toString();
}

void NewsTest::WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // ASSERT_TRUE here returns only from this helper; the test goes on after the failure.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray NewsTest::ReadFile(const QString& path) {
  QFile file(path);
  // A missing or unreadable file reads as an empty array, the same as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool NewsTest::WaitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, 10000);
}

}  // namespace tavinor::news::testing

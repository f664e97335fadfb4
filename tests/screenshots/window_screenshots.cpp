// Pictures of the two windows for the README: the backup window with a few
// backups of each colour, one of them selected, and the news viewer with the
// news it ships with and with news that offers an update. Runs under the
// offscreen platform; the clock and the files' dates are fixed, so the
// pictures change only when the windows do.
//
// usage: window_screenshots OUTPUT_FOLDER SHIPPED_NEWS_FILE

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "backup/core/backup_tool.h"
#include "backup/core/texts.h"
#include "backup/core/zip_archive.h"
#include "backup/window/backup_window.h"
#include "news/window/form_updates_en_nieuws.h"
#include "platform/clock/clock.h"
#include "platform/ui/message_service.h"

namespace {

namespace fs = std::filesystem;
using namespace tavinor;

// tm_isdst = -1 lets mktime decide whether daylight saving applies to that local date, so callers
// give wall-clock times only.
clock::TimePoint Local(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
  tm.tm_hour = hour, tm.tm_min = minute, tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Parent folders are created first, so data and backup paths can be written before they exist. The
// stream is a temporary and is closed at the end of the statement. Binary mode keeps bytes such as
// "\n" unchanged.
void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Bytes that do not compress, so that the archives have sizes worth showing.
std::string Noise(size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on every run, so archive sizes stay the same. Each draw
  // gives one byte, its low 8 bits.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Polls the condition and lets Qt handle events for up to 20 ms between checks, so the windows'
// background work and painting go on. It gives up after 10 seconds and returns false instead of
// hanging.
bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 10000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// repaint() paints at once, so the grab shows the current state. A null pixmap or a failed save
// goes to stderr; a saved path goes to stdout.
bool Save(QWidget& window, const QString& file) {
  window.repaint();
  const QPixmap picture = window.grab();
  if (picture.isNull() || !picture.save(file)) {
    std::fprintf(stderr, "window_screenshots: could not write %s\n", qPrintable(file));
    return false;
  }
  std::printf("%s\n", qPrintable(file));
  return true;
}

// Returns false so callers can report and fail in one statement.
bool Fail(const char* what) {
  std::fprintf(stderr, "window_screenshots: %s\n", what);
  return false;
}

// A backup of the payroll data, written at `moment` with this comment.
void WriteBackup(const fs::path& archive, const fs::path& data, const std::vector<std::string>& entries,
                 const std::string& comment, clock::TimePoint moment) {
  // The file's modification time is set only after Commit has written the archive. from_sys turns
  // the system-clock time into the filesystem clock's time.
  backup::ZipUpdate update(archive);
  for (const std::string& entry : entries) update.Add(data / entry);
  update.SetComment(comment);
  update.Commit();
  fs::last_write_time(archive, fs::file_time_type::clock::from_sys(moment));
}

// Builds a program folder in a temporary directory and fills its backup folder. It then starts the
// window with today fixed, waits until the list is filled, selects one line and saves the picture.
bool BackupWindow(const QString& output) {
  // QTemporaryDir fills in the X's and removes the folder when root goes out of scope, after the
  // picture is saved.
  QTemporaryDir root(QDir::temp().filePath(QStringLiteral("voorbeeld-XXXXXX")));
  if (!root.isValid()) return Fail("no temporary folder");
  const fs::path program = fs::path(root.path().toStdString()) / "Tavinor";
  const fs::path data = program / "data";
  const fs::path backups = program / "backup";
  WriteFile(program / "tavinor", "#!/bin/sh\n");
  // Hundreds of kilobytes of noise give archives of about that size.
  WriteFile(data / "afdel_functie.dbf", Noise(640'000, 1));
  WriteFile(data / "werknemers.cdx", Noise(410'000, 2));
  WriteFile(data / "DATABASE.INI", "[db]\npath=data\n");
  WriteFile(data / "nx2007.ini", "[nx]\n");

  backup::ToolOptions options;
  options.program_folder = program;
  options.executable_name = "tavinorbackup";
  options.settings_file = fs::path(root.path().toStdString()) / "backup.ini";
  options.payroll_running = [] { return false; };
  options.helpdesk_url = "http://127.0.0.1:9/BIN";  // never asked here

  fs::create_directories(backups);
  // The key of this payroll goes in the second comment line of the two 2012 backups. The others
  // have a different second line, or no comment at all.
  const std::string key = backup::BackupTool(options).payroll_key();
  const std::vector<std::string> all = {"afdel_functie.dbf", "werknemers.cdx", "DATABASE.INI", "nx2007.ini"};
  // One archive to write: its file name, the data files it holds, its zip comment and its
  // modification time.
  struct Made {
    const char* name;
    std::vector<std::string> entries;
    std::string comment;
    clock::TimePoint when;
  };
  const std::vector<Made> made = {
      {"Backup 2012 gemaakt op 30-11-2026 om 17.02.11.zip", all, "Backup gemaakt op 30-11-2026 om 17.02.11\r\n" + key,
       Local(2026, 11, 30, 17, 2)},
      {"Backup 2012 gemaakt op 12-12-2026 om 9.15.40.zip", all, "Backup gemaakt op 12-12-2026 om 9.15.40\r\n" + key,
       Local(2026, 12, 12, 9, 15)},
      {"Backup 2011 gemaakt op 28-12-2011 om 16.45.03.zip", all, "Backup gemaakt op 28-12-2011 om 16.45.03\r\nloon2011",
       Local(2011, 12, 28, 16, 45)},
      {"Bakkerij De Korenschoof, andere administratie.zip", {"afdel_functie.dbf", "DATABASE.INI"},
       "Backup gemaakt op 2-10-2026 om 11.20.00\r\nkorenschoof", Local(2026, 10, 2, 11, 20)},
      {"loonstroken oktober.zip", {"nx2007.ini"}, "", Local(2026, 11, 1, 8, 30)},
  };
  for (const Made& m : made) WriteBackup(backups / m.name, data, m.entries, m.comment, m.when);
  // A file with a .zip name that holds only noise, not an archive, dated 1-12-2026 14:05.
  WriteFile(backups / "half overgezet.zip", Noise(52'000, 3));
  fs::last_write_time(backups / "half overgezet.zip", fs::file_time_type::clock::from_sys(Local(2026, 12, 1, 14, 5)));
  // Five archives plus that file: the list should show 6 lines.
  const int lines = static_cast<int>(made.size()) + 1;

  // Declared before the window, so it is destroyed after it (locals go in reverse order) and stays
  // in effect for the window's whole life.
  clock::FixedNow today(Local(2026, 12, 13, 10, 15));
  backup::TForm1 window(options);
  window.show();
  // A first start finds the backup folder after its list search: the list
  // fills as the user refreshes it.
  if (!WaitFor([&] { return window.tool().pad_string() == data.string() + "/"; })) {
    return Fail("the backup window did not start");
  }
  window.popupRefresh()->trigger();
  // Both the line count and the end of the search are needed; a count alone could be read while a
  // search is still running.
  if (!WaitFor([&] { return window.listBox()->topLevelItemCount() == lines && !window.searching(); })) {
    return Fail("the backup list did not fill");
  }
  // The latest backup of this payroll, selected.
  QTreeWidget* list = window.listBox();
  // Each row whose first column starts with the prefix becomes current; only one archive name
  // matches it.
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    if (list->topLevelItem(row)->text(0).startsWith(QStringLiteral("Backup 2012 gemaakt op 12-12"))) {
      list->setCurrentItem(list->topLevelItem(row));
    }
  }
  // With focus, the selection is painted as in an active list.
  list->setFocus();
  // Checks that the window itself registered the selection before the picture is taken.
  if (window.SelectedBackup() == std::nullopt) return Fail("no line selected");
  return Save(window, QDir(output).filePath(QStringLiteral("tavinorbackup.png")));
}

// The viewer as it starts: the shipped news, or the news it fetched last.
bool NewsWindow(const QString& output, const QString& picture, const QString& shipped_news,
                const QByteArray& fetched_news) {
  // Three separate folders: temp takes the fetched news, program the shipped news, and config the
  // settings file. All three are removed on return.
  QTemporaryDir temp, program, config;
  if (!temp.isValid() || !program.isValid() || !config.isValid()) return Fail("no temporary folder");
  // The target folder is new, so a failed copy means the shipped file could not be read.
  if (!QFile::copy(shipped_news, program.filePath(QStringLiteral("TAV2012.html")))) {
    return Fail("the shipped news could not be read");
  }
  // Empty fetched_news writes no file, so the viewer has only the shipped news. Otherwise the news
  // goes under the same name in the temp folder, and a short write counts as a failure.
  if (!fetched_news.isEmpty()) {
    QFile cached(temp.filePath(QStringLiteral("TAV2012.html")));
    if (!cached.open(QIODevice::WriteOnly) || cached.write(fetched_news) != fetched_news.size()) {
      return Fail("the fetched news could not be written");
    }
  }
  news::NewsEnvironment environment;
  environment.product_code = QStringLiteral("TAV2012");
  environment.temp_folder = temp.path();
  environment.program_folder = program.path();
  environment.file_version = QStringLiteral("2012.1.0.0");
  environment.settings_file = config.filePath(QStringLiteral("morvel.ini"));
  environment.has_connection = [](const QUrl&) { return false; };  // no fetch today
  news::TFormUpdatesEnNieuws window(environment, {});
  window.show();
  // The viewer has loaded its news once the view shows any text.
  if (!WaitFor([&] { return !window.view()->toPlainText().isEmpty(); })) return Fail("no news shown");
  // With fetched news, the picture also waits until the Download button is visible.
  if (!fetched_news.isEmpty() && !WaitFor([&] { return window.downloadButton()->isVisible(); })) {
    return Fail("the update was not offered");
  }
  return Save(window, QDir(output).filePath(picture));
}

// A fetched page with Versie, Url and LastModified meta fields, whose text contains *VERSION*.
const char* const kFetchedNews = R"(<html><head><meta charset="utf-8">
<meta name="Versie" content="2012.2.0">
<meta name="Url" content="https://www.quarel.nl/download/tavinor-2012.2.0.sh">
<meta name="LastModified" content="41255.5">
</head><body>
<p class="Heading">Tavinor 2012 versie 2012.2.0</p>
<p class="Subheading">Nieuw in deze versie</p>
<p class="NormalText">De <span class="Keywords">loonaangifte</span> over december kent de nieuwe
correctieregels; de loonstroken tonen de werkgeverslasten per component.</p>
<p class="NormalText">U gebruikt nu versie *VERSION*. Met de knop Download haalt u de nieuwe versie op.</p>
<p class="Centered"><a class="Jump1" href="https://www.quarel.nl/nieuws">Meer nieuws op www.quarel.nl</a></p>
</body></html>
)";

}  // namespace

// Exits 2 for wrong arguments, 1 if any picture or check failed, and 0 otherwise.
int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_screenshots OUTPUT_FOLDER SHIPPED_NEWS_FILE\n");
    return 2;
  }
  QApplication app(argc, argv);
  // The display name is set before each window is built, so each shows its own title.
  QApplication::setApplicationDisplayName(QString::fromUtf8(backup::texts::kApplicationTitle));
  // Any message box would wait for a click that never comes: record them instead.
  ui::RecordingHandler messages;
  const QString output = QString::fromLocal8Bit(argv[1]);
  const QString shipped = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(output);
  // Each later call is made before the && ok, so every picture is still attempted after a failure.
  bool ok = BackupWindow(output);
  QApplication::setApplicationDisplayName(QString::fromLatin1(news::kApplicationTitle));
  // First the shipped news alone, then with fetched news that offers an update.
  ok = NewsWindow(output, QStringLiteral("morvel.png"), shipped, {}) && ok;
  ok = NewsWindow(output, QStringLiteral("morvel-update.png"), shipped, QByteArray(kFetchedNews)) && ok;
  // Any recorded message box is printed and fails the run.
  for (const ui::Message& message : messages.messages()) {
    std::fprintf(stderr, "window_screenshots: a message box said: %s\n", message.text.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}

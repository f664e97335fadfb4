// The backup tool's window under the offscreen platform: start-up with and
// without the payroll program, the layout, the enabling rules, commands from
// the menu with their dialogs answered here, the coloured lines with their
// legend, columns and selection, the status bar's date, help and the web
// items, the hidden Spanning item, and a picture for review.

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "backup/core/texts.h"
#include "backup/core/zip_archive.h"
#include "backup/window/backup_line.h"
#include "backup/window/backup_line_delegate.h"
#include "backup/window/backup_window.h"
#include "backup_fixture.h"
#include "platform/clock/clock.h"
#include "platform/remoting/helpdesk_store.h"
#include "platform/remoting/loopback_server.h"
#include "platform/remoting/misbehaving_answers.h"

namespace tavinor::backup::testing {
namespace {

// The widgets need one QApplication for the whole test program.
class QtApplication : public ::testing::Environment {
 public:
  // argc and argv are static because QApplication keeps referring to them for as long as it lives.
  void SetUp() override {
    static int argc = 1;
    static char name[] = "backup_window_tests";
    static char* argv[] = {name, nullptr};
    // An application is made only if none exists yet, and only one made here is destroyed in
    // TearDown.
    if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(texts::kApplicationTitle));
  }
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};
// Registered during static start-up, so the application exists before the first test and ends
// after the last; gtest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtApplication);

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Answers the next modal dialog of type T from inside its own event loop, as a
// user would. Returns a flag that says whether it was answered.
// How long a dialog may take to show on a busy machine.
constexpr qint64 kDialogWait = 30000;

// The call that opens a dialog blocks in the dialog's own event loop, so the answer comes from a
// timer that runs inside that loop and polls every 10 ms.
template <typename T>
std::shared_ptr<bool> AnswerDialog(std::function<void(T*)> answer) {
  auto answered = std::make_shared<bool>(false);
  // The timer has no parent; deleteLater frees it once it has fired for the last time.
  auto* timer = new QTimer;
  auto deadline = std::make_shared<QElapsedTimer>();
  deadline->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer, answered, deadline] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    // Until a visible dialog of type T shows up, each tick only waits; once kDialogWait has passed
    // the timer stops anyway.
    if ((dialog == nullptr || !dialog->isVisible()) && deadline->elapsed() < kDialogWait) return;
    timer->stop();
    timer->deleteLater();
    // If no dialog appeared by the deadline, the flag stays false, so the caller's ASSERT on it
    // fails the case.
    if (dialog == nullptr) return;
    *answered = true;
    answer(dialog);
  });
  timer->start();
  return answered;
}

// Answers a file dialog as a user does: types the path into the name field and
// presses the accept button. QFileDialog::selectFile leaves the field alone
// while it has focus, so an answer through it depends on window activation.
// A dialog that refuses the answer is rejected, so the case fails, never hangs.
void TypeFileNameAndAccept(QFileDialog* dialog, const QString& path) {
  // The name field is found by its object name; without it the assert ends this function without
  // accepting.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(path);
  QMetaObject::invokeMethod(dialog, "accept");  // as the accept button does
  // A dialog still showing after accept has not taken the path, so it is rejected to let the
  // blocked call return.
  if (dialog->isVisible()) {
    ADD_FAILURE() << "the file dialog did not take " << path.toStdString();
    dialog->reject();
  }
}

// Receives the addresses the desktop is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Each scheme is sent to this object's open slot, found by name, so the desktop opens nothing
  // during the test.
  explicit UrlCatcher(QStringList schemes) : schemes_(std::move(schemes)) {
    for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  // The handlers are removed on destruction so later tests are not caught by a catcher that no
  // longer exists.
  ~UrlCatcher() override {
    for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }

 private:
  QStringList schemes_;
};

// An archive with the given entries and comment, made as the tool makes them.
void WriteArchive(const fs::path& archive, const std::vector<std::string>& entries, const std::string& comment) {
  // The scratch folder name begins with a dot, and it is removed after Commit.
  const fs::path scratch = archive.parent_path() / ".scratch";
  ZipUpdate update(archive);
  for (const std::string& entry : entries) {
    // This content is what a restore later writes back into the data folder, as the
    // restore-from-elsewhere test reads it.
    WriteFile(scratch / entry, "inhoud van " + entry);
    update.Add(scratch / entry);
  }
  update.SetComment(comment);
  update.Commit();
  fs::remove_all(scratch);
}

class backup_Window : public BackupFixture {
 protected:
  ToolOptions Options() {
    ToolOptions options;
    options.program_folder = program_;
    options.executable_name = "tavinorbackup";
    options.settings_file = settings_file_;
    // Each check first calls the test's hook, if set, and then answers with the fixture's flag, so
    // a test can act while the tool asks.
    options.payroll_running = [this] {
      if (on_payroll_check_) on_payroll_check_();
      return payroll_running_;
    };
    options.helpdesk_url = helpdesk_url_;
    return options;
  }

  // An earlier run has stored the backup folder, so the list fills at start.
  void RememberBackupFolder() { MakeTool().SetUp(ui_); }

  // The window shown and activated, with its list filled.
  std::unique_ptr<TForm1> OpenWindow() {
    // The window is made with this fixture's options, so its settings file, payroll check and
    // helpdesk address are the test's.
    auto window = std::make_unique<TForm1>(Options());
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const std::string data_folder = data_.string() + "/";
    // The data folder appears in pad_string only after activation, so this waits until the window
    // has activated.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->tool().pad_string() == data_folder; }));
    // The list is filled by a background search; the window is returned only once that search has
    // ended.
    WaitForList(*window);
    return window;
  }

  static void WaitForList(TForm1& window) { EXPECT_TRUE(QTest::qWaitFor([&] { return !window.searching(); })); }

  static QStringList Lines(const TForm1& window) {
    QStringList lines;
    for (int i = 0; i < window.listBox()->topLevelItemCount(); ++i) lines << Line(window, i)->text(kNameColumn);
    return lines;
  }
  static QTreeWidgetItem* Line(const TForm1& window, int row) { return window.listBox()->topLevelItem(row); }

  // The click lands in the middle of the line's rectangle in viewport coordinates, as a user's
  // click would.
  static void ClickLine(TForm1& window, int row) {
    QTreeWidget* list = window.listBox();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(Line(window, row)).center());
  }

  // The states of the commands that follow the selection: the tool bar's
  // restore and e-mail buttons, the menu's restore and upload items.
  static std::vector<bool> ListCommandStates(const TForm1& window) {
    // Four states in this order, compared against kAllOff and kAllOn.
    return {window.restoreButton()->isEnabled(), window.emailButton()->isEnabled(),
            window.restoreItem()->isEnabled(), window.sendItem()->isEnabled()};
  }
  static std::vector<bool> PopupStates(TForm1& window) {
    // The pop-up is opened because its items are set when it opens, not when the selection
    // changes; it is hidden again before returning.
    window.popupMenu()->popup(window.listBox()->mapToGlobal(QPoint(5, 5)));
    std::vector<bool> states = {window.popupRestore()->isEnabled(), window.popupDelete()->isEnabled(),
                                window.popupEmail()->isEnabled()};
    window.popupMenu()->hide();
    return states;
  }

  std::string helpdesk_url_ = "http://127.0.0.1:9/BIN";  // nothing listens there
  // Called whenever the tool asks whether the payroll program runs.
  std::function<void()> on_payroll_check_;
};

// Four entries each, one per state that ListCommandStates returns.
const std::vector<bool> kAllOff(4, false);
const std::vector<bool> kAllOn(4, true);

TEST_F(backup_Window, StartsWithThePayrollProgramAndStoresItsFolders) {
  auto window = OpenWindow();
  EXPECT_TRUE(messages_.messages().empty());
  EXPECT_EQ(window->tool().settings().Read("Path"), program_.string() + "/");
  EXPECT_EQ(window->tool().Backuppath(), backups_.string() + "/");
  EXPECT_EQ(window->folderLabel()->text(), Q(backups_) + "/");
  EXPECT_TRUE(window->isVisible());
  // Right after start no line is selected and the list commands are off.
  EXPECT_EQ(ListCommandStates(*window), kAllOff);
  // The pop-up has three items that follow the selection, so its check has three entries.
  EXPECT_EQ(PopupStates(*window), std::vector<bool>(3, false));
}

TEST_F(backup_Window, WithoutThePayrollProgramWarnsEndsAndWritesNothing) {
  fs::remove(program_ / "tavinor");
  QTimer too_late;
  // If the window does not end the program within five seconds, the loop ends with 1 and the test
  // fails instead of hanging.
  QObject::connect(&too_late, &QTimer::timeout, [] { QApplication::exit(1); });
  too_late.start(5000);
  TForm1 window(Options());
  window.show();
  // The program's event loop ends with its only window.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(messages_.messages().size(), 1u);
  const ui::Message& warning = messages_.messages()[0];
  EXPECT_EQ(warning.caption, "Tavinor Backup 2012");
  EXPECT_EQ(warning.text, texts::kRegistryMissing);
  EXPECT_EQ(warning.icon, ui::Icon::Warning);
  EXPECT_EQ(warning.buttons, ui::Buttons::Ok);
  // The settings file must not exist at all; on failure its contents are printed.
  EXPECT_FALSE(fs::exists(settings_file_)) << ReadFile(settings_file_);
}

TEST_F(backup_Window, LayoutCaptionsHintsAndShortcutsAsDesigned) {
  auto window = OpenWindow();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tavinor Backup 2012"));
  EXPECT_EQ(window->width(), 592);
  // The menu bar's height is taken off, so 302 is the area below the menu.
  EXPECT_EQ(window->height() - window->menuBar()->height(), 302);
  EXPECT_EQ(window->font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(window->font().pointSize(), 8);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  // Tool bar, left to right.
  QStringList buttons;
  for (QAction* action : window->toolBar()->actions()) {
    // Each action is shown as caption=tooltip, a separator as "|".
    buttons << (action->isSeparator() ? QStringLiteral("|") : action->text() + QLatin1Char('=') + action->toolTip());
  }
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("Backup &maken...=Backup maken"),
                                  QStringLiteral("Backup uit lijst &terugzetten=Gekozen backup uit lijst terugzetten"),
                                  QStringLiteral("E-mail=Backup uit lijst e-mailen"), QStringLiteral("|"),
                                  QStringLiteral("&Helpindex=Helpindex"), QStringLiteral("|"),
                                  QStringLiteral("&Afsluiten=Programma verlaten")}));
  auto* email = qobject_cast<QToolButton*>(window->toolBar()->widgetForAction(window->emailButton()));
  ASSERT_NE(email, nullptr);
  EXPECT_EQ(email->toolButtonStyle(), Qt::ToolButtonIconOnly);

  // Main menu: captions, shortcuts, visibility.
  QStringList menu;
  for (QAction* top : window->menuBar()->actions()) {
    menu << top->text();
    for (QAction* item : top->menu()->actions()) {
      if (item->isSeparator()) {
        menu << QStringLiteral("  -");
        continue;
      }
      QString line = QStringLiteral("  ") + item->text();
      // Each menu line gets its shortcut, hidden state and check state appended, so one list
      // comparison covers all of them.
      if (!item->shortcut().isEmpty()) line += QStringLiteral(" [") + item->shortcut().toString() + QLatin1Char(']');
      if (!item->isVisible()) line += QStringLiteral(" (hidden)");
      if (item->isCheckable()) line += item->isChecked() ? QStringLiteral(" (checked)") : QStringLiteral(" (unchecked)");
      menu << line;
    }
  }
  EXPECT_EQ(menu, (QStringList{
                      QStringLiteral("&Bestand"), QStringLiteral("  Backup &maken..."),
                      QStringLiteral("  Backup uit lijst &terugzetten"), QStringLiteral("  Backup terugzetten..."),
                      QStringLiteral("  -"), QStringLiteral("  Verzend backup aan helpdesk"),
                      QStringLiteral("  Haal backup op van helpdesk"),
                      QStringLiteral("  Ondersteuning meerdere diskettes (hidden) (unchecked)"),
                      QStringLiteral("  &Afsluiten [Alt+F4]"), QStringLiteral("&Help"),
                      QStringLiteral("  &Helpindex [F1]"), QStringLiteral("  -"),
                      QStringLiteral("  Harvelt op het &Web"), QStringLiteral("  Quarel op het Web")}));
  EXPECT_EQ(window->restoreElsewhereItem()->toolTip(), QStringLiteral("Backup van een andere plaats terugzetten"));

  QStringList popup;
  for (QAction* item : window->popupMenu()->actions()) popup << (item->isSeparator() ? QStringLiteral("-") : item->text());
  EXPECT_EQ(popup, (QStringList{QStringLiteral("Terugzetten"), QStringLiteral("Verwijderen"), QStringLiteral("E-mail"),
                                QStringLiteral("-"), QStringLiteral("Vernieuwen"), QStringLiteral("-"),
                                QStringLiteral("Andere map")}));
  EXPECT_EQ(window->popupRefresh()->toolTip(), QStringLiteral("Bestandenlijst vernieuwen"));

  // Controls from top to bottom; the picture at the left.
  const auto labelled = [&](const char* text) -> QWidget* {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text() == QString::fromUtf8(text)) return label;
    }
    return nullptr;
  };
  QWidget* folder_heading = labelled("Map met backups:");
  QWidget* list_heading = labelled("Lijst met gemaakte backups:");
  auto* picture = window->findChild<QLabel*>(QStringLiteral("Image1"));
  ASSERT_TRUE(folder_heading && list_heading && picture);
  EXPECT_EQ(folder_heading->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
  EXPECT_EQ(list_heading->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
  EXPECT_EQ(picture->size(), QSize(100, 100));
  // Heights are compared in the window's coordinates, so widgets inside other widgets compare
  // fairly.
  const auto top = [&](QWidget* widget) { return widget->mapTo(window.get(), QPoint(0, 0)).y(); };
  const std::vector<QWidget*> order = {window->toolBar(), folder_heading,          window->folderLabel(),
                                       list_heading,      window->listBox(),       window->zipMeter(),
                                       window->transferBar(), window->statusBar()};
  // Each widget in the list must start lower than the one before it.
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(top(order[i - 1]), top(order[i])) << i;
  EXPECT_LT(picture->mapTo(window.get(), QPoint(0, 0)).x(), window->listBox()->mapTo(window.get(), QPoint(0, 0)).x());
  EXPECT_FALSE(window->zipMeter()->isTextVisible());

  // Status bar: "Backups", an empty panel and the date and time.
  QStringList panels;
  // Only direct children are taken, so labels inside other status bar widgets do not count as
  // panels.
  for (QLabel* label : window->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    panels << label->text();
  }
  ASSERT_EQ(panels.size(), 3);
  EXPECT_EQ(panels[0], QStringLiteral("Backups"));
  EXPECT_EQ(panels[1], QString());
  // Day, month, four-digit year, then time with seconds.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(panels[2]).hasMatch())
      << panels[2].toStdString();
  EXPECT_EQ(window->dateTimeDisplay()->alignment(), Qt::AlignCenter);
}

TEST_F(backup_Window, SelectionEnablesCommandsAndARefreshLeavesThem) {
  WriteArchive(backups_ / "a.zip", {"afdel_functie.dbf", "DATABASE.INI"}, "Backup\r\ntavinor");
  WriteArchive(backups_ / "b.zip", {"afdel_functie.dbf", "DATABASE.INI"}, "Backup\r\ntavinor");
  RememberBackupFolder();
  auto window = OpenWindow();
  // Two valid backups fill the list before anything is chosen.
  ASSERT_EQ(Lines(*window), (QStringList{QStringLiteral("a.zip"), QStringLiteral("b.zip")}));
  EXPECT_EQ(ListCommandStates(*window), kAllOff);

  ClickLine(*window, 1);
  EXPECT_EQ(window->SelectedBackup(), "b.zip");
  EXPECT_EQ(ListCommandStates(*window), kAllOn);
  EXPECT_EQ(PopupStates(*window), std::vector<bool>(3, true));

  // A refresh empties the selection but leaves the commands as they were.
  window->popupRefresh()->trigger();
  WaitForList(*window);
  EXPECT_EQ(Lines(*window).size(), 2);
  EXPECT_EQ(window->SelectedBackup(), std::nullopt);
  // The states set by the click are kept after the refresh even though no line is selected.
  EXPECT_EQ(ListCommandStates(*window), kAllOn);
  // The pop-up follows the selection whenever it opens.
  EXPECT_EQ(PopupStates(*window), std::vector<bool>(3, false));

  // The upload item is still on, but with no line selected it does nothing.
  QApplication::clipboard()->setText(QStringLiteral("onaangeroerd"));
  window->sendItem()->trigger();
  EXPECT_TRUE(messages_.messages().empty());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("onaangeroerd"));
  // The restore button tells the user to choose a line first.
  window->restoreButton()->trigger();
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{texts::kChooseToRestore});

  // Clicking a line again decides the states anew.
  ClickLine(*window, 0);
  EXPECT_EQ(ListCommandStates(*window), kAllOn);
}

TEST_F(backup_Window, BackupMadeFromTheMenuWithTheSaveDialog) {
  auto window = OpenWindow();
  QString directory, filter, suffix, proposed;
  // The dialog's start folder, filter, suffix and proposed name are kept to be checked after the
  // blocked call returns.
  auto answered = AnswerDialog<QFileDialog>([&](QFileDialog* dialog) {
    directory = dialog->directory().absolutePath();
    filter = dialog->nameFilters().join(QStringLiteral(";;"));
    suffix = dialog->defaultSuffix();
    if (auto* name = dialog->findChild<QLineEdit*>()) proposed = name->text();
    // The typed name has no ".zip"; the dialog's default suffix adds it, which is why
    // maandbackup.zip is expected.
    TypeFileNameAndAccept(dialog, Q(backups_ / "maandbackup"));
  });
  window->makeItem()->trigger();
  ASSERT_TRUE(*answered);
  EXPECT_EQ(directory, Q(backups_));
  EXPECT_EQ(filter, QStringLiteral("Zip bestanden (*.zip)"));
  EXPECT_EQ(suffix, QStringLiteral("zip"));
  EXPECT_TRUE(proposed.startsWith(QStringLiteral("Backup 2012 gemaakt op "))) << proposed.toStdString();

  ASSERT_TRUE(fs::exists(backups_ / "maandbackup.zip"));
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text, texts::BackupPlacedIn(backups_.string()));
  EXPECT_EQ(messages_.messages()[0].icon, ui::Icon::Information);
  // After a make the label shows the folder without a trailing "/", unlike at start-up.
  EXPECT_EQ(window->folderLabel()->text(), Q(backups_));
  // The meter stands at its maximum after a finished make.
  EXPECT_EQ(window->zipMeter()->value(), window->zipMeter()->maximum());

  WaitForList(*window);
  ASSERT_EQ(Lines(*window), QStringList{QStringLiteral("maandbackup.zip")});
  // The new archive holds the payroll key and DATABASE.INI, so its line is lime.
  EXPECT_EQ(Line(*window, 0)->data(kNameColumn, kLineColourRole).toInt(), static_cast<int>(LineColour::Lime));

  // Cancelling the dialog makes nothing and says nothing.
  messages_.Clear();
  // answered is replaced with the new dialog's flag before the next command.
  answered = AnswerDialog<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  window->makeButton()->trigger();
  ASSERT_TRUE(*answered);
  EXPECT_TRUE(messages_.messages().empty());
}

// The make holds still inside the tool until a timer of the window's thread
// lets it go on: that happens only when the window's event loop turns while
// the tool works, as it must for the window to paint and the clock to tick.
TEST_F(backup_Window, TheWindowLoopTurnsWhileABackupIsMade) {
  auto window = OpenWindow();
  std::atomic<bool> holding{false};
  std::atomic<bool> released{false};
  // The tool's payroll check blocks here until the release timer, which runs on the window's
  // thread, sets released.
  on_payroll_check_ = [&] {
    holding = true;
    QDeadlineTimer deadline(kDialogWait);  // a window that never turns fails the case, never hangs it
    while (!released && !deadline.hasExpired()) QThread::msleep(5);
    holding = false;
  };
  QTimer release;
  QObject::connect(&release, &QTimer::timeout, [&] {
    // released is set only while the check holds, so it proves the window's loop turned during the
    // make and not before or after it.
    if (holding) released = true;
  });
  release.start(10);
  auto answered = AnswerDialog<QFileDialog>(
      [&](QFileDialog* dialog) { TypeFileNameAndAccept(dialog, Q(backups_ / "tijdens")); });
  window->makeItem()->trigger();
  // Cleared right away so later checks in this test do not block.
  on_payroll_check_ = nullptr;
  EXPECT_TRUE(released) << "the window's loop stood still while the backup was made";
  ASSERT_TRUE(*answered);
  EXPECT_TRUE(fs::exists(backups_ / "tijdens.zip"));
  EXPECT_EQ(window->zipMeter()->value(), window->zipMeter()->maximum());
}

// The share of the line's pixels near each of the three colours.
std::map<LineColour, int> PixelsNear(const QImage& image, const QRect& rect) {
  // A pixel within 48 in each of red, green and blue of a colour counts for it, and a pixel near
  // two colours counts for both.
  std::map<LineColour, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      for (LineColour colour : {LineColour::Red, LineColour::Olive, LineColour::Lime}) {
        const QColor target = QtColour(colour);
        if (std::abs(pixel.red() - target.red()) < 48 && std::abs(pixel.green() - target.green()) < 48 &&
            std::abs(pixel.blue() - target.blue()) < 48) {
          ++counts[colour];
        }
      }
    }
  }
  return counts;
}

// A backup of each colour, in the order of their names.
struct ColourCase {
  const char* name;
  std::vector<std::string> entries;
  std::string comment;
  LineColour colour;
};
// The names start with 1, 2 and 3, so the list's name order is the table's order.
const std::vector<ColourCase> kColourCases = {
    {"1 deze administratie.zip", {"afdel_functie.dbf", "DATABASE.INI"}, "Backup gemaakt op\r\ntavinor", LineColour::Lime},
    {"2 ander programma.zip", {"afdel_functie.dbf", "DATABASE.INI"}, "Backup gemaakt op\r\nloonpakket", LineColour::Olive},
    {"3 zonder database.zip", {"afdel_functie.dbf"}, "Backup gemaakt op\r\ntavinor", LineColour::Red},
};

TEST_F(backup_Window, LinesAreColouredByTheirArchivesAndThePictureIsSaved) {
  const std::vector<ColourCase>& cases = kColourCases;
  for (const ColourCase& c : cases) WriteArchive(backups_ / c.name, c.entries, c.comment);
  // A fourth file that is not a zip sorts last and must be red.
  WriteFile(backups_ / "4 kapot.zip", "geen zip");
  RememberBackupFolder();
  auto window = OpenWindow();
  ASSERT_EQ(window->listBox()->topLevelItemCount(), 4);

  // The list lays out new lines on a zero timer, which the wait for the
  // search may not have run yet; a grab before it shows no lines.
  window->listBox()->doItemsLayout();
  const QImage image = window->listBox()->viewport()->grab().toImage();
  for (int row = 0; row < 4; ++row) {
    // The first three rows take their colour from the table and the broken file gets red.
    const LineColour expected = row < 3 ? cases[static_cast<size_t>(row)].colour : LineColour::Red;
    SCOPED_TRACE(Line(*window, row)->text(kNameColumn).toStdString());
    EXPECT_EQ(Line(*window, row)->data(kNameColumn, kLineColourRole).toInt(), static_cast<int>(expected));
    const QRect line = window->listBox()->visualItemRect(Line(*window, row));
    EXPECT_EQ(line.height(), kLineHeight);
    const std::map<LineColour, int> near = PixelsNear(image, line);
    for (LineColour colour : {LineColour::Red, LineColour::Olive, LineColour::Lime}) {
      if (colour == expected) {
        // More than three pixels near the expected colour and none near the other two.
        EXPECT_GT(near.count(colour) ? near.at(colour) : 0, 3) << ColourName(colour);
      } else {
        EXPECT_EQ(near.count(colour), 0u) << ColourName(colour);
      }
    }
  }
}

// The cells of a line in the grabbed viewport, one per column.
std::vector<QRect> Cells(const QTreeWidget& list, const QTreeWidgetItem* line) {
  // Each cell spans its header section across and the line's rectangle from top to bottom.
  const QRect row = list.visualItemRect(line);
  std::vector<QRect> cells;
  for (int column = 0; column < kColumnCount; ++column) {
    cells.emplace_back(list.header()->sectionViewportPosition(column), row.top(),
                       list.header()->sectionSize(column), row.height());
  }
  return cells;
}

// The colour most pixels of the area have, and the pixel that stands out
// most against it (the darkest or lightest of the text).
std::pair<QColor, QColor> BackgroundAndInk(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  }
  // The pixel value found most often is taken as the background.
  const QColor background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                            })->first;
  QColor ink = background;
  for (const auto& [pixel, count] : counts) {
    // Only a strictly higher contrast replaces the ink, so among equal pixels the first in map
    // order stays.
    if (ContrastRatio(QColor(pixel), background) > ContrastRatio(ink, background)) ink = QColor(pixel);
  }
  return {background, ink};
}

TEST(backup_LineLook, ContrastRatiosOfTheListColours) {
  struct Case {
    QColor one, other;
    double ratio;
  };
  // The cases fix the scale: equal colours give 1 and black on white gives 21; each is checked in
  // both argument orders.
  const std::vector<Case> cases = {
      {Qt::black, Qt::white, 21.0},
      {Qt::white, Qt::white, 1.0},
      {QtColour(LineColour::Red), Qt::white, 4.00},
      {QtColour(LineColour::Olive), Qt::white, 4.20},
      {QtColour(LineColour::Lime), Qt::white, 1.37},
      {Qt::black, QtColour(LineColour::Red), 5.25},
      {Qt::black, QtColour(LineColour::Olive), 5.01},
      {Qt::black, QtColour(LineColour::Lime), 15.30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.one.name().toStdString() + " on " + c.other.name().toStdString());
    EXPECT_NEAR(ContrastRatio(c.one, c.other), c.ratio, 0.01);
    EXPECT_NEAR(ContrastRatio(c.other, c.one), c.ratio, 0.01);
  }
}

TEST(backup_LineLook, SizesInDutchNotation) {
  // Units step by 1000 with one decimal after a comma; 999,960 bytes is 999,96 kB, which rounds to
  // 1000,0, so it is shown as 1,0 MB instead.
  const std::vector<std::pair<int64_t, const char*>> cases = {
      {0, "0 bytes"},          {999, "999 bytes"},         {1000, "1,0 kB"},
      {1536, "1,5 kB"},        {999'949, "999,9 kB"},      {999'960, "1,0 MB"},  // rounds into the next unit
      {1'536'000, "1,5 MB"},   {2'500'000'000, "2,5 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DutchSize(bytes), QString::fromUtf8(text)) << bytes;
}

TEST_F(backup_Window, ASelectedLineKeepsItsColourAndItsTextReadable) {
  for (const ColourCase& c : kColourCases) WriteArchive(backups_ / c.name, c.entries, c.comment);
  RememberBackupFolder();
  auto window = OpenWindow();
  QTreeWidget* list = window->listBox();
  ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(kColourCases.size()));
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    const LineColour colour = kColourCases[static_cast<size_t>(row)].colour;
    SCOPED_TRACE(ColourName(colour));
    // Each line is selected in turn and the viewport is grabbed while it is selected.
    ClickLine(*window, row);
    ASSERT_EQ(window->SelectedBackup(), kColourCases[static_cast<size_t>(row)].name);
    const QImage image = list->viewport()->grab().toImage();
    for (const QRect& cell : Cells(*list, Line(*window, row))) {
      const auto [background, ink] = BackgroundAndInk(image, cell);
      // The line is filled with its own colour, and its text reads well on it.
      EXPECT_EQ(background, QtColour(colour)) << background.name().toStdString();
      // 4.5 is the least contrast the text may have against the line's own colour.
      EXPECT_GE(ContrastRatio(ink, background), 4.5) << ink.name().toStdString() << " on " << background.name().toStdString();
    }
  }
}

TEST_F(backup_Window, TheLegendSaysWhatEachColourMeans) {
  auto window = OpenWindow();
  const std::vector<std::pair<LineColour, const char*>> cases = {
      {LineColour::Lime, "deze administratie"},
      {LineColour::Olive, "ander programma of jaar"},
      {LineColour::Red, "geen backup van deze soort"},
  };
  const auto top = [&](QWidget* widget) { return widget->mapTo(window.get(), QPoint(0, 0)).y(); };
  // The legend lies between the list and the zip meter.
  EXPECT_LT(top(window->listBox()), top(window->legend()));
  EXPECT_LT(top(window->legend()), top(window->zipMeter()));
  int right_of_previous = 0;
  for (const auto& [colour, meaning] : cases) {
    SCOPED_TRACE(meaning);
    const QString name = QLatin1String(ColourName(colour));
    auto* swatch = window->legend()->findChild<QLabel*>(QStringLiteral("LegendSwatch_") + name);
    auto* text = window->legend()->findChild<QLabel*>(QStringLiteral("LegendText_") + name);
    ASSERT_TRUE(swatch && text);
    EXPECT_EQ(text->text(), QString::fromUtf8(meaning));
    EXPECT_TRUE(text->isVisible());
    // Shown whole, left to right in the order of the table, the square before its words.
    EXPECT_GE(text->width(), text->sizeHint().width());
    EXPECT_LE(text->mapTo(window.get(), QPoint(text->width(), 0)).x(), window->width());
    const int swatch_left = swatch->mapTo(window.get(), QPoint(0, 0)).x();
    // Each swatch starts to the right of the previous text, so the entries keep the table's order
    // without overlapping.
    EXPECT_GT(swatch_left, right_of_previous);
    EXPECT_LT(swatch_left, text->mapTo(window.get(), QPoint(0, 0)).x());
    right_of_previous = text->mapTo(window.get(), QPoint(text->width(), 0)).x();
    const QImage square = swatch->grab().toImage();
    // The middle pixel of the swatch shows exactly the line colour.
    EXPECT_EQ(square.pixelColor(square.rect().center()), QtColour(colour));
  }
}

TEST_F(backup_Window, DateAndSizeColumnsInDutchSortByTheirValues) {
  // Their texts sort otherwise than their values.
  struct Case {
    const char* file;
    size_t bytes;
    int year, month, day, hour, minute;
    const char* line;
    const char* date;
    const char* size;
  };
  const std::vector<Case> cases = {
      {"a.zip", 1'200'000, 2013, 1, 5, 9, 7, "a.zip", "05-01-2013 09:07", "1,2 MB"},
      {"b.zip", 900, 2012, 6, 20, 18, 40, "b.zip", "20-06-2012 18:40", "900 bytes"},
      {"c.zip", 15'000, 2011, 12, 10, 8, 0, "c.zip", "10-12-2011 08:00", "15,0 kB"},
      {"d.zip", 2'000, 2012, 11, 1, 23, 59, "d.zip", "01-11-2012 23:59", "2,0 kB"},
      // Listed without its ";", under a name no file has: no date, no size.
      {"e;.zip", 10, 2012, 1, 1, 0, 0, "e.zip", "", ""},
  };
  for (const Case& c : cases) {
    // The file size is set by its contents and its modification time by SetTime, from a local date
    // and time.
    WriteFile(backups_ / c.file, std::string(c.bytes, 'x'));
    SetTime(backups_ / c.file,
            static_cast<long>(std::chrono::system_clock::to_time_t(LocalTime(c.year, c.month, c.day, c.hour, c.minute, 0))));
  }
  RememberBackupFolder();
  auto window = OpenWindow();
  QTreeWidget* list = window->listBox();
  QStringList headings;
  for (int column = 0; column < kColumnCount; ++column) headings << list->headerItem()->text(column);
  EXPECT_EQ(headings, (QStringList{QStringLiteral("Backup"), QStringLiteral("Datum"), QStringLiteral("Grootte")}));

  ASSERT_EQ(Lines(*window), (QStringList{QStringLiteral("a.zip"), QStringLiteral("b.zip"), QStringLiteral("c.zip"),
                                         QStringLiteral("d.zip"), QStringLiteral("e.zip")}));
  for (size_t row = 0; row < cases.size(); ++row) {
    SCOPED_TRACE(cases[row].line);
    // Dates and sizes are read from each line in name order.
    EXPECT_EQ(Line(*window, static_cast<int>(row))->text(kDateColumn), QString::fromUtf8(cases[row].date));
    EXPECT_EQ(Line(*window, static_cast<int>(row))->text(kSizeColumn), QString::fromUtf8(cases[row].size));
  }

  // A click on a heading sorts by that column, from small to large; a second
  // click turns the order.
  struct Click {
    BackupColumn column;
    Qt::SortOrder order;
    const char* lines;
  };
  // A line with no date or size sorts first in ascending order; "ebdca" follows sizes 10-less,
  // 900, 2.000, 15.000 and 1.200.000 bytes.
  const std::vector<Click> clicks = {
      {kSizeColumn, Qt::AscendingOrder, "ebdca"}, {kSizeColumn, Qt::DescendingOrder, "acdbe"},
      {kDateColumn, Qt::AscendingOrder, "ecbda"},  {kDateColumn, Qt::DescendingOrder, "adbce"},
      {kNameColumn, Qt::AscendingOrder, "abcde"},
  };
  QHeaderView* header = list->header();
  for (const Click& click : clicks) {
    SCOPED_TRACE(ColumnHeading(click.column).toStdString() + " " + click.lines);
    // The click lands in the middle of the column's heading.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(click.column) + header->sectionSize(click.column) / 2,
                             header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), click.column);
    EXPECT_EQ(header->sortIndicatorOrder(), click.order);
    QString order;
    // The first letters of the names give a short order string to compare.
    for (const QString& line : Lines(*window)) order += line.front();
    EXPECT_EQ(order, QString::fromLatin1(click.lines));
  }
}

TEST_F(backup_Window, TheStatusBarShowsTodayInDutchNotation) {
  // FixedNow sets the time the window sees, so the status bar shows a known date and time.
  clock::FixedNow today(LocalTime(2026, 12, 13, 18, 40, 28));
  auto window = OpenWindow();
  QLabel* display = window->dateTimeDisplay();
  EXPECT_EQ(display->text(), QStringLiteral("13-12-2026 18:40:28"));
  // The label must be wide enough for its whole text.
  EXPECT_GE(display->width(), display->fontMetrics().horizontalAdvance(display->text()));
  // The display follows the clock, a new day included.
  clock::FixedNow next(LocalTime(2027, 1, 2, 0, 0, 1));
  // A second FixedNow changes the time; within three seconds the display must have followed,
  // across a year boundary.
  EXPECT_TRUE(QTest::qWaitFor([&] { return display->text() == QStringLiteral("02-01-2027 00:00:01"); }, 3000))
      << display->text().toStdString();
}

TEST_F(backup_Window, F1OpensTheHelpAtItsContextAndTheWebItemsTheirAddresses) {
  auto window = OpenWindow();
  // The window must be active for the F1 key to reach it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Both schemes are caught, so neither the help file nor the web address is really opened.
  UrlCatcher catcher({QStringLiteral("file"), QStringLiteral("https")});

  // Without the help file beside the program the user is told so.
  QTest::keyClick(window->listBox(), Qt::Key_F1);
  ASSERT_EQ(messages_.messages().size(), 1u);
  // The message names the full path where the help file was looked for.
  EXPECT_EQ(messages_.messages()[0].text, texts::HelpFileMissing((program_ / "TAVINOR_HELP.html").string()));
  EXPECT_TRUE(catcher.urls.isEmpty());

  WriteFile(program_ / "TAVINOR_HELP.html", "<h2 id=\"507\">Tavinor Backup</h2>");
  QUrl help = QUrl::fromLocalFile(Q(program_ / "TAVINOR_HELP.html"));
  help.setFragment(QStringLiteral("507"));
  QTest::keyClick(window->listBox(), Qt::Key_F1);
  QTest::keyClick(window.get(), Qt::Key_F1);
  window->helpButton()->trigger();
  // F1 on the list, F1 on the window and the help button all open the same file at the same
  // fragment.
  EXPECT_EQ(catcher.urls, (QList<QUrl>{help, help, help}));

  catcher.urls.clear();
  // The first web item takes its address from this setting; the second opens a fixed address.
  window->tool().settings().Write("HarveltWebsite", "https://www.harvelt.test/rekenmodule");
  window->harveltItem()->trigger();
  window->quarelItem()->trigger();
  EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("https://www.harvelt.test/rekenmodule")),
                                       QUrl(QStringLiteral("https://www.quarel.nl"))}));
}

TEST_F(backup_Window, HiddenSpanningItemIsCarriedInTheSettings) {
  RememberBackupFolder();
  // The stored "1" must show up as a checked item that stays hidden.
  MakeTool().settings().Write("Spanning", "1");
  {
    auto window = OpenWindow();
    EXPECT_TRUE(window->spanningItem()->isChecked());
    EXPECT_FALSE(window->spanningItem()->isVisible());
    // Triggering the item unchecks it, and closing from the menu writes "0".
    window->spanningItem()->trigger();
    window->closeItem()->trigger();
    EXPECT_FALSE(window->isVisible());
  }
  EXPECT_EQ(MakeTool().settings().Read("Spanning"), "0");
  {
    auto window = OpenWindow();
    EXPECT_FALSE(window->spanningItem()->isChecked());
    // Closing with close() stores the state as well.
    window->close();
  }
  EXPECT_EQ(MakeTool().settings().Read("Spanning"), "0");
}

TEST_F(backup_Window, ALineThatNamesAnotherFolderIsRefused) {
  RememberBackupFolder();
  auto window = OpenWindow();
  // The search lists bare names only; a line that says otherwise is refused all the same.
  auto* line = new QTreeWidgetItem(QStringList{QStringLiteral("../tavinor")});
  line->setData(kNameColumn, TForm1::kFileNameRole, QByteArray("../tavinor"));
  window->listBox()->addTopLevelItem(line);
  ClickLine(*window, 0);
  EXPECT_EQ(PopupStates(*window), std::vector<bool>(3, true));
  // Each action is confirmed with Yes, so only the name check can stop it.
  messages_.QueueAnswer(ui::Answer::Yes);
  window->popupDelete()->trigger();
  messages_.QueueAnswer(ui::Answer::Yes);
  window->restoreButton()->trigger();
  EXPECT_EQ(messages_.texts(), std::vector<std::string>(2, texts::NotABackupName("../tavinor")));
  // The payroll program file is untouched, so neither the delete nor the restore reached outside
  // the backup folder.
  EXPECT_EQ(ReadFile(program_ / "tavinor"), "#!/bin/sh\n");
}

TEST_F(backup_Window, HelpdeskTransfersThroughTheInputBoxAndTheClipboard) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  helpdesk_url_ = server.url();
  // A 30000-byte file that is not a zip is enough for an upload; the upload does not judge its
  // contents.
  WriteFile(backups_ / "vraag.zip", Noise(30000, 7));
  RememberBackupFolder();
  auto window = OpenWindow();

  ClickLine(*window, 0);
  window->sendItem()->trigger();
  // A finished upload leaves its code on the clipboard, and the message names that same code.
  const QString code = QApplication::clipboard()->text();
  ASSERT_FALSE(code.isEmpty());
  ASSERT_EQ(messages_.messages().size(), 1u);
  EXPECT_EQ(messages_.messages()[0].text, texts::UploadDone("helpdesk@quarel.nl", code.toStdString(), true));
  EXPECT_EQ(window->transferBar()->value(), window->transferBar()->maximum());

  // The helpdesk places a backup; the user fetches it by its code.
  const std::string placed = ZipBytes({"afdel_functie.dbf", "DATABASE.INI"});
  // The store answers a fetch for this code with a real zip, which is saved under the code's name.
  store.Put("HD42", remoting::Bytes(placed.begin(), placed.end()));
  QString title, prompt;
  auto answered = AnswerDialog<QInputDialog>([&](QInputDialog* box) {
    title = box->windowTitle();
    prompt = box->labelText();
    box->setTextValue(QStringLiteral("HD42"));
    box->accept();
  });
  window->fetchItem()->trigger();
  ASSERT_TRUE(*answered);
  EXPECT_EQ(title, QStringLiteral("Backup ophalen"));
  EXPECT_EQ(prompt, QStringLiteral("Voer de code in om de backup op te halen:"));
  EXPECT_EQ(ReadFile(backups_ / "HD42.zip"), placed);
  WaitForList(*window);
  EXPECT_TRUE(Lines(*window).contains(QStringLiteral("HD42.zip")));

  // Cancelling the input box fetches nothing and says nothing.
  messages_.Clear();
  answered = AnswerDialog<QInputDialog>([](QInputDialog* box) { box->reject(); });
  window->fetchItem()->trigger();
  ASSERT_TRUE(*answered);
  EXPECT_TRUE(messages_.messages().empty());
}

TEST_F(backup_Window, TheCancelButtonStopsATransferThatHangs) {
  remoting::HelpdeskStore store;
  remoting::LoopbackServer server(store);
  // The server never answers, so without a cancel the fetch would wait for the answer deadline.
  server.set_raw_answer(remoting::misbehaving::Silent());  // the answer deadline is a minute away
  helpdesk_url_ = server.url();
  auto window = OpenWindow();
  QPushButton* cancel = window->cancelTransferButton();
  EXPECT_FALSE(cancel->isVisible());

  auto answered = AnswerDialog<QInputDialog>([](QInputDialog* box) {
    box->setTextValue(QStringLiteral("HD9"));
    box->accept();
  });
  bool shown = false;
  // The fetch blocks the test, so the cancel button is checked and clicked from a timer 1.5
  // seconds in.
  QTimer::singleShot(1500, window.get(), [&] {
    shown = cancel->isVisible();
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  window->fetchItem()->trigger();
  ASSERT_TRUE(*answered);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(cancel->isVisible());
  // A cancelled fetch shows no message and leaves no file.
  EXPECT_TRUE(messages_.messages().empty());
  EXPECT_FALSE(fs::exists(backups_ / "HD9.zip"));
}

TEST_F(backup_Window, OtherFolderAndRestoreFromElsewhereThroughTheirDialogs) {
  const fs::path usb = root_ / "usb stick";
  WriteArchive(usb / "kantoor.zip", {"afdel_functie.dbf", "DATABASE.INI"}, "Backup\r\ntavinor");
  auto window = OpenWindow();

  QString start;
  auto answered = AnswerDialog<QFileDialog>([&](QFileDialog* dialog) {
    start = dialog->directory().absolutePath();
    // The folder is chosen by moving the dialog there and accepting it with no file named.
    dialog->setDirectory(Q(usb));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  window->popupOtherFolder()->trigger();
  ASSERT_TRUE(*answered);
  // The folder dialog starts in the current backup folder.
  EXPECT_EQ(start, Q(backups_));
  EXPECT_EQ(window->tool().Backuppath(), usb.string() + "/");
  EXPECT_EQ(window->folderLabel()->text(), Q(usb) + "/");
  WaitForList(*window);
  EXPECT_EQ(Lines(*window), QStringList{QStringLiteral("kantoor.zip")});

  // Restoring a backup from yet another place makes that place the backup folder.
  const fs::path elsewhere = root_ / "elders";
  fs::create_directories(elsewhere);
  fs::copy_file(usb / "kantoor.zip", elsewhere / "thuis.zip");
  answered = AnswerDialog<QFileDialog>([&](QFileDialog* dialog) {
    start = dialog->directory().absolutePath();
    TypeFileNameAndAccept(dialog, Q(elsewhere / "thuis.zip"));
  });
  window->restoreElsewhereItem()->trigger();
  ASSERT_TRUE(*answered);
  // The next dialog starts in the folder chosen before, which is now the backup folder.
  EXPECT_EQ(start, Q(usb));
  EXPECT_TRUE(messages_.messages().empty());
  // The restore writes the archive's entries into the data folder.
  EXPECT_EQ(ReadFile(data_ / "afdel_functie.dbf"), "inhoud van afdel_functie.dbf");
  EXPECT_EQ(window->tool().Backuppath(), elsewhere.string() + "/");
  EXPECT_EQ(window->folderLabel()->text(), Q(elsewhere) + "/");
}

TEST_F(backup_Window, AFailingRestoreIsToldAndTheWindowGoesOn) {
  ::setenv("TAVINOR_CRASH_DIR", (root_ / "crash").c_str(), 1);
  // The crash folder and the policy keep any crash report this test makes under the test's own
  // folder.
  crashreport::ScopedPolicy policy(CrashPolicy("tavinorbackup", "test"));
  WriteFile(backups_ / "kapot.zip", "geen zip");
  RememberBackupFolder();
  auto window = OpenWindow();
  ClickLine(*window, 0);
  // Two attempts show that the window survives one failure and handles the next the same way.
  for (int attempt = 0; attempt < 2; ++attempt) {
    messages_.Clear();
    messages_.QueueAnswer(ui::Answer::Yes);
    window->popupRestore()->trigger();
    // Each attempt gives first the confirmation, answered Yes, then an error that names the file.
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_EQ(messages_.messages()[0].text, texts::ConfirmRestore("kapot.zip"));
    const ui::Message& failure = messages_.messages()[1];
    EXPECT_EQ(failure.caption, "Tavinor Backup 2012");
    EXPECT_EQ(failure.icon, ui::Icon::Error);
    EXPECT_NE(failure.text.find("kapot.zip"), std::string::npos) << failure.text;
  }
  EXPECT_TRUE(window->isVisible());
  ::unsetenv("TAVINOR_CRASH_DIR");
}

}  // namespace
}  // namespace tavinor::backup::testing

#include "window_test.moc"

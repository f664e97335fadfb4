/*
 * Builds the backup tool's main window with Qt widgets and routes every command to the BackupTool
 * held in tool_. The constructor builds the actions first, then the menus and tool bar that show
 * them, then the controls and the status bar. After that it connects the job's queued signals and
 * calls tool_.SetUp. On first activation FormActivate runs tool_.Activate once, guarded by flags
 * so message boxes do not start it again. Each command goes through RunCommand, which sets busy_,
 * lets input reach only the cancel button and waits for BackupJob to run it. Refreshing the list
 * runs search_ on its own thread and posts each found name back, tagged with a generation number
 * so that only the latest search fills the list.
 */
#include "backup/window/backup_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "backup/core/texts.h"
#include "backup/window/backup_dialogs.h"
#include "backup/window/backup_line_delegate.h"
#include "platform/clock/clock.h"
#include "platform/resources/resource_file.h"

// The window's pictures live in a static library: register them once.
static void InitialiseBackupWindowResources() { Q_INIT_RESOURCE(backup_window); }

namespace tavinor::backup {
namespace {

namespace fs = std::filesystem;

// Text colour of the headings above the folder and the list; set per label so that other labels
// keep the theme's colour.
const QColor kMaroon(0x80, 0x00, 0x00);

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Resource path of a picture, for example "make.svg" becomes ":/backup/make.svg"; the resources
// are registered in the constructor.
QIcon Picture(const char* name) { return QIcon(QStringLiteral(":/backup/") + QLatin1String(name)); }

// A hint shows as the tool tip and in the status bar.
void SetHint(QAction* action, const char* hint) {
  // The same text goes to both tips, so the tool tip and the status bar always agree.
  action->setToolTip(QString::fromUtf8(hint));
  action->setStatusTip(QString::fromUtf8(hint));
}

QLabel* Heading(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  // Only this label's palette changes, so the maroon stays on the heading.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kMaroon);
  label->setPalette(palette);
  return label;
}

// "13-12-2026 18:40:28": the status bar's clock, the date in Dutch notation.
QString DateTimeText(const clock::LocalTime& now) {
  // The format gives 19 characters for two-digit day, month, hour, minute and second and a
  // four-digit year; snprintf cuts anything longer at 31, so the buffer cannot overrun.
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", now.day, now.month, now.year, now.hour,
                now.minute, now.second);
  // Only digits, hyphens, spaces and colons, so Latin-1 reads them exactly.
  return QString::fromLatin1(text);
}

// The colours of the list in the order of their meaning, this payroll's first.
constexpr LineColour kLegendOrder[] = {LineColour::Lime, LineColour::Olive, LineColour::Red};

// One colour of the legend: a square of the colour and what it means.
void AddLegendEntry(QHBoxLayout* row, LineColour colour, QWidget* parent) {
  // The square is as high as the font's ascent, for example 11×11 pixels for an ascent of 11, so
  // it lines up with the text beside it.
  const int side = parent->fontMetrics().ascent();
  QPixmap square(side, side);
  square.fill(QtColour(colour));
  QPainter frame(&square);
  frame.setPen(QtColour(colour).darker(160));
  // A rectangle drawn with a one-pixel pen covers width plus one, so side - 1 keeps the frame
  // inside the pixmap.
  frame.drawRect(0, 0, side - 1, side - 1);
  // Painting ends before the pixmap is copied into the label.
  frame.end();
  auto* swatch = new QLabel(parent);
  // Each swatch and text gets a name built from its colour, so each can be found by object name.
  swatch->setObjectName(QStringLiteral("LegendSwatch_") + QLatin1String(ColourName(colour)));
  swatch->setPixmap(square);
  auto* meaning = new QLabel(QString::fromUtf8(ColourMeaning(colour)), parent);
  meaning->setObjectName(QStringLiteral("LegendText_") + QLatin1String(ColourName(colour)));
  // The 8-pixel gap goes only between entries, never before the first.
  if (row->count() > 0) row->addSpacing(8);
  row->addWidget(swatch);
  row->addSpacing(3);
  row->addWidget(meaning);
}

// While it lives, mouse and keyboard input reach only one widget.
class InputOnlyFor : public QObject {
 public:
  // Installed on the application object, the filter sees the events of every object before they
  // are delivered; the destructor removes it, so the blocking lasts exactly as long as the
  // object's scope.
  explicit InputOnlyFor(QWidget* target) : target_(target) { QCoreApplication::instance()->installEventFilter(this); }
  ~InputOnlyFor() override { QCoreApplication::instance()->removeEventFilter(this); }
  InputOnlyFor(const InputOnlyFor&) = delete;
  InputOnlyFor& operator=(const InputOnlyFor&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A dialog the command opened takes its input; Qt keeps it from the window.
    if (QApplication::activeModalWidget() != nullptr) return false;
    switch (event->type()) {
      case QEvent::Shortcut:  // goes to the action, never to the button
        // Swallowing shortcuts keeps every menu and tool bar key, F1 and Alt+F4 among them, from
        // starting anything while a command runs.
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        // The window passes input on to its widgets: only those are sorted out.
        return watched->isWidgetType() && watched != target_;
      default:
        return false;
    }
  }

 private:
  QWidget* target_;
};

}  // namespace

crashreport::Policy CrashPolicy(const std::string& executable_name, const std::string& version) {
  return crashreport::Policy{texts::kApplicationTitle, "tavinorbackup",
                             {"BackupError", "TransportError", "ProtocolError", "RemoteException"}, "", executable_name, version};
}

TForm1::TForm1(ToolOptions options, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      tool_(std::move(options)) {
  // The function-local static registers the pictures once per process, however many windows are
  // built; Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in the file-scope helper.
  static const bool resources = (InitialiseBackupWindowResources(), true);
  (void)resources;
  FormCreate();
}

TForm1::~TForm1() {
  // The search thread posts to this window: it ends before the window does.
  search_.Stop();
}

void TForm1::FormCreate() {
  setWindowTitle(Q(texts::kApplicationTitle));
  setWindowIcon(Picture("tavinorbackup.svg"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));  // fontconfig offers the nearest face where Tahoma is missing
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateControls();
  CreateStatusBar();
  // The menu bar's height is added so that the area below it gets the designed size, for example
  // 592×324 for a 22-pixel menu bar.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

  // Sending needs a selected line, and none exists yet; ListBox1Click enables it later.
  verzendbackupaanhelpdesk1_->setEnabled(false);
  // The job signals from its own thread; a queued connection delivers them on the window's thread,
  // so the progress bars are only touched there. The meter arrives as an int and is cast back.
  connect(&job_, &BackupJob::progress, this, [this](int meter, quint64 done, quint64 total) {
    Progress(static_cast<ProgressMeter>(meter), done, total);
  }, Qt::QueuedConnection);
  // Here the result of CancelRequested is dropped: the queued call only shows the cancel button.
  connect(&job_, &BackupJob::cancellable, this, [this] { CancelRequested(); }, Qt::QueuedConnection);
  tool_.SetUp(*this);
  // The toggled connection already exists, so a change of state here also calls Instellingen1Click
  // and writes the same value back to the tool.
  instellingen1_->setChecked(tool_.spanning());
}

void TForm1::CreateActions() {
  // Tool bar buttons.
  make_button_ = new QAction(Picture("make.svg"), QStringLiteral("Backup &maken..."), this);
  SetHint(make_button_, "Backup maken");
  restore_button_ = new QAction(Picture("restore.svg"), QStringLiteral("Backup uit lijst &terugzetten"), this);
  SetHint(restore_button_, "Gekozen backup uit lijst terugzetten");
  // Restore and e-mail need a selected line, and the list starts empty.
  restore_button_->setEnabled(false);
  email_button_ = new QAction(Picture("email.svg"), QStringLiteral("E-mail"), this);
  SetHint(email_button_, "Backup uit lijst e-mailen");
  email_button_->setEnabled(false);
  help_button_ = new QAction(Picture("help.svg"), QStringLiteral("&Helpindex"), this);
  close_button_ = new QAction(Picture("exit.svg"), QStringLiteral("&Afsluiten"), this);
  SetHint(close_button_, "Programma verlaten");

  // Main menu items.
  maken1_ = new QAction(Picture("make.svg"), QStringLiteral("Backup &maken..."), this);
  SetHint(maken1_, "Backup maken");
  terugzetten1_ = new QAction(Picture("restore.svg"), QStringLiteral("Backup uit lijst &terugzetten"), this);
  SetHint(terugzetten1_, "Gekozen backup uit lijst terugzetten");
  terugzetten1_->setEnabled(false);
  terug_zetten_dialog_ = new QAction(QStringLiteral("Backup terugzetten..."), this);
  SetHint(terug_zetten_dialog_, "Backup van een andere plaats terugzetten");
  verzendbackupaanhelpdesk1_ = new QAction(QStringLiteral("Verzend backup aan helpdesk"), this);
  haalbackupopvanhelpdesk1_ = new QAction(QStringLiteral("Haal backup op van helpdesk"), this);
  instellingen1_ = new QAction(QStringLiteral("Ondersteuning meerdere diskettes"), this);
  instellingen1_->setCheckable(true);
  instellingen1_->setChecked(true);
  // Hidden and without a shortcut, the item cannot be chosen; its state only comes from and goes
  // back to the tool.
  instellingen1_->setVisible(false);
  afsluiten1_ = new QAction(Picture("exit.svg"), QStringLiteral("&Afsluiten"), this);
  SetHint(afsluiten1_, "Programma verlaten");
  afsluiten1_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  help_index1_ = new QAction(Picture("help.svg"), QStringLiteral("&Helpindex"), this);
  help_index1_->setShortcut(QKeySequence(Qt::Key_F1));
  harvelt_web_ = new QAction(QStringLiteral("Harvelt op het &Web"), this);
  quarel_web_ = new QAction(QStringLiteral("Quarel op het Web"), this);

  // Pop-up menu items.
  popup_restore_ = new QAction(QStringLiteral("Terugzetten"), this);
  popup_delete_ = new QAction(QStringLiteral("Verwijderen"), this);
  popup_email_ = new QAction(QStringLiteral("E-mail"), this);
  popup_refresh_ = new QAction(QStringLiteral("Vernieuwen"), this);
  SetHint(popup_refresh_, "Bestandenlijst vernieuwen");
  popup_other_folder_ = new QAction(QStringLiteral("Andere map"), this);

  // Wraps a handler without arguments, dropping the checked flag that triggered passes.
  const auto bind = [this](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(make_button_, &TForm1::Maken1Click);
  bind(maken1_, &TForm1::Maken1Click);
  bind(restore_button_, &TForm1::Terugzetten1Click);
  bind(terugzetten1_, &TForm1::Terugzetten1Click);
  bind(popup_restore_, &TForm1::Terugzetten1Click);
  bind(terug_zetten_dialog_, &TForm1::TerugZettenDialogClick);
  bind(email_button_, &TForm1::Email1Click);
  bind(popup_email_, &TForm1::Email1Click);
  bind(verzendbackupaanhelpdesk1_, &TForm1::Verzendbackupaanhelpdesk1Click);
  bind(haalbackupopvanhelpdesk1_, &TForm1::Haalbackupopvanhelpdesk1Click);
  bind(popup_delete_, &TForm1::Verwijderen1Click);
  bind(popup_refresh_, &TForm1::ButLijstvernieuwenClick);
  bind(popup_other_folder_, &TForm1::Anderemap1Click);
  bind(help_button_, &TForm1::HelpIndex1Click);
  bind(help_index1_, &TForm1::HelpIndex1Click);
  bind(close_button_, &TForm1::Afsluiten1Click);
  bind(afsluiten1_, &TForm1::Afsluiten1Click);
  // Toggled, unlike triggered, also fires on setChecked from code, so the tool follows every
  // change of state.
  connect(instellingen1_, &QAction::toggled, this, &TForm1::Instellingen1Click);
  connect(harvelt_web_, &QAction::triggered, this, [this] { OpenWebsite(tool_.settings().HarveltWebsite()); });
  connect(quarel_web_, &QAction::triggered, this, [this] { OpenWebsite(tool_.settings().QuarelWebsite()); });
}

void TForm1::CreateMenus() {
  QMenu* bestand = menuBar()->addMenu(QStringLiteral("&Bestand"));
  // Shows the hints from SetHint as tool tips inside the menu too.
  bestand->setToolTipsVisible(true);
  bestand->addAction(maken1_);
  bestand->addAction(terugzetten1_);
  bestand->addAction(terug_zetten_dialog_);
  bestand->addSeparator();
  bestand->addAction(verzendbackupaanhelpdesk1_);
  bestand->addAction(haalbackupopvanhelpdesk1_);
  bestand->addAction(instellingen1_);
  bestand->addAction(afsluiten1_);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(help_index1_);
  help->addSeparator();
  help->addAction(harvelt_web_);
  help->addAction(quarel_web_);

  popup_menu_ = new QMenu(this);
  popup_menu_->setToolTipsVisible(true);
  popup_menu_->addAction(popup_restore_);
  popup_menu_->addAction(popup_delete_);
  popup_menu_->addAction(popup_email_);
  popup_menu_->addSeparator();
  popup_menu_->addAction(popup_refresh_);
  popup_menu_->addSeparator();
  popup_menu_->addAction(popup_other_folder_);
  // The enabled states are worked out again each time, just before the menu opens.
  connect(popup_menu_, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
}

void TForm1::CreateToolBar() {
  tool_bar_ = addToolBar(QStringLiteral("Werkbalk"));
  tool_bar_->setObjectName(QStringLiteral("ToolBar1"));
  tool_bar_->setMovable(false);
  tool_bar_->setFloatable(false);
  // Without a context menu and with its toggle action hidden, the user has no way to hide the tool
  // bar.
  tool_bar_->setContextMenuPolicy(Qt::PreventContextMenu);
  tool_bar_->toggleViewAction()->setVisible(false);
  tool_bar_->setIconSize(QSize(16, 16));
  tool_bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The buttons show their captions whole, without the menus' access keys
  // (Alt+H belongs to the Help menu).
  for (QAction* button : {make_button_, restore_button_, help_button_, close_button_}) {
    // For example "Backup &maken..." shows as "Backup maken...".
    button->setIconText(QString(button->text()).remove(QLatin1Char('&')));
  }
  tool_bar_->addAction(make_button_);
  tool_bar_->addAction(restore_button_);
  tool_bar_->addAction(email_button_);
  // widgetForAction can return null, hence the cast and check; only the e-mail button drops its
  // text.
  if (auto* button = qobject_cast<QToolButton*>(tool_bar_->widgetForAction(email_button_))) {
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  tool_bar_->addSeparator();
  tool_bar_->addAction(help_button_);
  tool_bar_->addSeparator();
  tool_bar_->addAction(close_button_);
}

void TForm1::CreateControls() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(4, 4, 4, 2);
  outer->setSpacing(3);

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  auto* picture = new QLabel(central);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setFixedSize(100, 100);
  picture->setPixmap(Picture("picture.svg").pixmap(100, 100));
  top->addWidget(picture, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  column->addWidget(Heading("Map met backups:", central));
  folder_label_ = new QLabel(QStringLiteral("..."), central);
  // Lets the user select and copy the folder path.
  folder_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(folder_label_);
  column->addSpacing(4);
  column->addWidget(Heading("Lijst met gemaakte backups:", central));
  list_box_ = new QTreeWidget(central);
  list_box_->setObjectName(QStringLiteral("ListBox1"));
  list_box_->setColumnCount(kColumnCount);
  QStringList headings;
  // Asks ColumnHeading for each index from 0 to kColumnCount - 1, cast to BackupColumn.
  for (int c = 0; c < kColumnCount; ++c) headings << ColumnHeading(static_cast<BackupColumn>(c));
  list_box_->setHeaderLabels(headings);
  // The size heading is right aligned.
  list_box_->headerItem()->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
  list_box_->setRootIsDecorated(false);
  list_box_->setIndentation(0);
  // The lines draw their own focus: the style's would tint the line's colour.
  list_box_->setAllColumnsShowFocus(false);
  // One whole row is selected at a time, so SelectedBackup sees at most one item.
  list_box_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_box_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Every line has the delegate's fixed height kLineHeight, so the view can size all rows from
  // one.
  list_box_->setUniformRowHeights(true);
  // Parented to the list, the delegate is deleted with it.
  list_box_->setItemDelegate(new BackupLineDelegate(kLineHeight, list_box_));
  // The request goes to the handler connected at the end of this method, which opens popup_menu_.
  list_box_->setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView* header = list_box_->header();
  header->setStretchLastSection(false);
  // The name column takes all spare width; date and size keep their own.
  header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  // Date and size have texts of about one width: the columns take it from
  // the start, not from each line the search adds (the user may still drag).
  const QFontMetrics metrics(list_box_->font());
  const std::pair<BackupColumn, QString> widest[] = {{kDateColumn, QStringLiteral("00-00-0000 00:00")},
                                                     {kSizeColumn, QStringLiteral("999 bytes")}};
  for (const auto& [section, text] : widest) {
    header->setSectionResizeMode(section, QHeaderView::Interactive);
    // Each column is as wide as its sample text plus 12 pixels, or as the header asks if that is
    // wider; for example a 90-pixel text gives 102.
    header->resizeSection(section, std::max(header->sectionSizeHint(section), metrics.horizontalAdvance(text) + 12));
  }
  list_box_->setSortingEnabled(true);
  // With sorting on, each line added later takes its place by name at once.
  list_box_->sortByColumn(kNameColumn, Qt::AscendingOrder);
  column->addWidget(list_box_, 1);

  legend_ = new QWidget(central);
  legend_->setObjectName(QStringLiteral("Legend"));
  auto* legend_row = new QHBoxLayout(legend_);
  legend_row->setContentsMargins(0, 0, 0, 0);
  legend_row->setSpacing(0);
  // The entries appear in the order of kLegendOrder.
  for (LineColour colour : kLegendOrder) AddLegendEntry(legend_row, colour, legend_);
  legend_row->addStretch(1);
  column->addWidget(legend_);
  top->addLayout(column, 1);
  outer->addLayout(top, 1);

  zip_meter_ = new QProgressBar(central);
  zip_meter_->setObjectName(QStringLiteral("AbMeter1"));
  zip_meter_->setTextVisible(false);
  // A range of 1000 lets Progress show fractions in thousandths.
  zip_meter_->setRange(0, 1000);
  zip_meter_->setValue(0);
  zip_meter_->setFixedHeight(10);
  zip_meter_->setStyleSheet(QStringLiteral(
      "QProgressBar { border: none; background: palette(button); } QProgressBar::chunk { background: navy; }"));
  outer->addWidget(zip_meter_);

  transfer_bar_ = new QProgressBar(central);
  transfer_bar_->setObjectName(QStringLiteral("ProgressBar1"));
  transfer_bar_->setTextVisible(false);
  transfer_bar_->setRange(0, 1000);
  transfer_bar_->setValue(0);
  transfer_bar_->setFixedHeight(16);
  // Beside the transfer bar while a transfer runs, and only then.
  cancel_button_ = new QPushButton(QStringLiteral("Annuleren"), central);
  cancel_button_->setObjectName(QStringLiteral("CancelTransfer"));
  cancel_button_->setVisible(false);
  // This click gets through during job_.Run because the filter exempts only this button; the flag
  // is what CancelRequested reports.
  connect(cancel_button_, &QPushButton::clicked, this, [this] {
    cancel_requested_ = true;
    job_.Cancel();
  });
  auto* transfer_row = new QHBoxLayout;
  transfer_row->setSpacing(4);
  transfer_row->addWidget(transfer_bar_, 1);
  transfer_row->addWidget(cancel_button_);
  outer->addLayout(transfer_row);
  setCentralWidget(central);

  connect(list_box_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // clear() also fires this signal; refreshing_ keeps that from counting as a click.
    if (!refreshing_) ListBox1Click();
  });
  connect(list_box_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    // The position comes in viewport coordinates and the menu needs screen ones.
    popup_menu_->popup(list_box_->viewport()->mapToGlobal(position));
  });
}

void TForm1::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  auto* backups = new QLabel(QStringLiteral("Backups"), bar);
  backups->setMinimumWidth(120);
  bar->addWidget(backups);
  // An empty label takes up the spare width between the count label and the clock.
  bar->addWidget(new QLabel(bar), 1);
  date_time_ = new QLabel(bar);
  date_time_->setObjectName(QStringLiteral("LMDDateTime"));
  date_time_->setAlignment(Qt::AlignCenter);
  // Sized for a full sample time plus 16 pixels, so the clock keeps one width as its digits
  // change.
  date_time_->setMinimumWidth(date_time_->fontMetrics().horizontalAdvance(QStringLiteral("00-00-0000 00:00:00")) + 16);
  date_time_->setText(DateTimeText(clock::NowLocal()));
  bar->addPermanentWidget(date_time_);
  auto* ticks = new QTimer(this);
  connect(ticks, &QTimer::timeout, this, [this] { date_time_->setText(DateTimeText(clock::NowLocal())); });
  // Parented to the window, the timer updates the clock each second until the window is destroyed.
  ticks->start(1000);
}

bool TForm1::event(QEvent* event) {
  // Fires each time the window becomes active; FormActivate itself ignores the repeats.
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Not every desktop activates a new window: the set-up must not wait for it.
  if (!activated_once_) {
    // A zero timeout runs after the show event returns, once the event loop turns; if activation
    // came first, the flag skips it.
    QTimer::singleShot(0, this, [this] {
      if (!activated_once_) FormActivate();
    });
  }
}

void TForm1::FormActivate() {
  activated_once_ = true;
  // A message box of the set-up or a command activates the window again on closing.
  if (activating_ || busy_ || must_close_) return;
  activating_ = true;
  const Activation result = tool_.Activate(*this);
  activating_ = false;
  // close() leads to closeEvent and FormClose with must_close_ set, so tool_.Close is skipped.
  if (result == Activation::MustClose) {
    must_close_ = true;
    close();
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (busy_) {  // a backup or restore in progress finishes first
    // Ignoring the event keeps the window open; a close from the window manager still arrives
    // here, because the filter stops only input events.
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TForm1::FormClose() {
  // Stopping the search first keeps it from posting lines to a closing window.
  search_.Stop();
  // Without the payroll program nothing was set up, and nothing is written.
  if (!must_close_) tool_.Close();
}

std::optional<std::string> TForm1::SelectedBackup() const {
  const QList<QTreeWidgetItem*> selected = list_box_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  // The file name is kept in the name column under kFileNameRole; with single selection the first
  // item is the only one.
  return selected.constFirst()->data(kNameColumn, kFileNameRole).toByteArray().toStdString();
}

void TForm1::ListBox1Click() {
  // StatesFor turns "a line is selected" into the states of each command, applied to both the tool
  // bar and the menu actions.
  const CommandStates states = StatesFor(SelectedBackup().has_value());
  restore_button_->setEnabled(states.restore_selected);
  terugzetten1_->setEnabled(states.restore_selected);
  email_button_->setEnabled(states.email);
  verzendbackupaanhelpdesk1_->setEnabled(states.send_to_helpdesk);
}

void TForm1::PopupMenu1Popup() {
  const CommandStates states = StatesFor(SelectedBackup().has_value());
  popup_restore_->setEnabled(states.restore_selected);
  popup_delete_->setEnabled(states.delete_selected);
  popup_email_->setEnabled(states.email);
}

void TForm1::ButLijstvernieuwenClick() {
  // Emptying the list is no click in it: the commands keep their states.
  refreshing_ = true;
  list_box_->clear();
  refreshing_ = false;
  // Each refresh gets a new number. For example, after two quick refreshes the first search has 1
  // and the second 2, and a name from search 1 that arrives once the counter is 2 is dropped.
  const int generation = ++search_generation_;
  searching_ = true;
  // The search reports on its own thread; the lines are added here, and only
  // those of the latest search.
  search_.Start(
      tool_.Backuppath(),
      [this, generation](const std::string& name) {
        // Queued onto the window's thread; the name is captured by value because the search's
        // string does not outlive the call.
        QMetaObject::invokeMethod(
            this,
            [this, generation, name] {
              if (generation == search_generation_) AddBackupLine(name);
            },
            Qt::QueuedConnection);
      },
      [this, generation] {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
              // A search that was replaced neither clears searching_ nor emits listFilled.
              if (generation != search_generation_) return;
              searching_ = false;
              emit listFilled();
            },
            Qt::QueuedConnection);
      });
}

void TForm1::AddBackupLine(const std::string& name) {
  // The tool picks each line's colour by its name; sorting places the new line.
  list_box_->addTopLevelItem(new BackupLine(tool_.Backuppath(), name, tool_.ColourOf(name)));
}

void TForm1::RunCommand(const std::function<void(Interaction&)>& command) {
  // A second command while one runs is ignored, not queued.
  if (busy_) return;
  busy_ = true;
  try {
    // The command runs on the job's thread while this one keeps the window
    // painted; of the user's input only the cancel button's gets through.
    InputOnlyFor filter(cancel_button_);
    job_.Run(command);
  } catch (...) {
    // Any exception ends here, and busy_ is still reset below.
    crashreport::Handle(std::current_exception());
  }
  busy_ = false;
}

void TForm1::Maken1Click() {
  RunCommand([this](Interaction& ui) { tool_.Make(ui); });
}

void TForm1::Terugzetten1Click() {
  // The selection is read at the click, before the job starts, so the command works on that line
  // even if the list changes meanwhile.
  RunCommand([this, selected = SelectedBackup()](Interaction& ui) { tool_.RestoreSelected(ui, selected); });
}

void TForm1::TerugZettenDialogClick() {
  RunCommand([this](Interaction& ui) { tool_.RestoreFromElsewhere(ui); });
}

void TForm1::Verwijderen1Click() {
  RunCommand([this, selected = SelectedBackup()](Interaction& ui) { tool_.DeleteSelected(ui, selected); });
}

void TForm1::Anderemap1Click() {
  RunCommand([this](Interaction& ui) { tool_.ChooseOtherFolder(ui); });
}

// With no line selected (after a refresh the item may still be enabled) the
// upload has nothing to send and does nothing.
void TForm1::Verzendbackupaanhelpdesk1Click() {
  RunTransfer([this, selected = SelectedBackup()](Interaction& ui) { tool_.SendToHelpdesk(ui, selected); });
}

void TForm1::Haalbackupopvanhelpdesk1Click() {
  RunTransfer([this](Interaction& ui) { tool_.FetchFromHelpdesk(ui); });
}

void TForm1::RunTransfer(const std::function<void(Interaction&)>& command) {
  // Reset before each transfer, so an earlier cancel does not stop the next one.
  cancel_requested_ = false;
  RunCommand(command);
  // Hidden again once the command ends, whether or not it was shown.
  cancel_button_->setVisible(false);
}

bool TForm1::CancelRequested() {
  // The button shows once the transfer runs (not while the code is asked).
  cancel_button_->setVisible(true);
  // True only after the cancel button was clicked during this transfer.
  return cancel_requested_;
}

void TForm1::Email1Click() {
  RunCommand([this, selected = SelectedBackup()](Interaction& ui) { tool_.Email(ui, selected); });
}

void TForm1::HelpIndex1Click() {
  // The shipped help (share/tavinor, or beside this program in the build
  // tree), else the one in the payroll program's folder.
  std::error_code error;
  // The error_code overloads report a missing or unreadable file as false instead of throwing.
  fs::path file = resources::ResourceFile(kHelpFile);
  if (!fs::is_regular_file(file, error)) file = fs::path(tool_.program_folder()) / kHelpFile;
  if (!fs::is_regular_file(file, error)) {
    Show(ui::Message{texts::kApplicationTitle, texts::HelpFileMissing(file.string()), ui::Icon::Warning,
                     ui::Buttons::Ok});
    return;
  }
  QUrl address = QUrl::fromLocalFile(Q(file.string()));
  // The fragment is kHelpContext, so the browser opens the file at anchor 507.
  address.setFragment(QString::number(kHelpContext));
  QDesktopServices::openUrl(address);
}

void TForm1::OpenWebsite(const std::string& address) { QDesktopServices::openUrl(QUrl(Q(address))); }

void TForm1::Afsluiten1Click() { close(); }

// The item is hidden: only the value stored at closing carries it to the next run.
void TForm1::Instellingen1Click(bool checked) { tool_.set_spanning(checked); }

std::optional<fs::path> TForm1::ChooseSaveFile(const fs::path& folder, const std::string& proposed_name) {
  // Each chooser hands the question to the dialog helpers, parented to this window, and returns
  // their answer unchanged.
  return AskSaveBackup(this, folder, proposed_name);
}

std::optional<fs::path> TForm1::ChooseOpenFile(const fs::path& folder) { return AskOpenBackup(this, folder); }

std::optional<fs::path> TForm1::ChooseFolder(const fs::path& start) { return AskFolder(this, start); }

std::optional<std::string> TForm1::AskText(const std::string& title, const std::string& prompt,
                                           const std::string& initial) {
  return AskLine(this, title, prompt, initial);
}

bool TForm1::SetClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(Q(text));
  return true;
}

void TForm1::ShowFolder(const std::string& text) { folder_label_->setText(Q(text)); }

// The list is filled again by a new search, which supersedes any search still running.
void TForm1::ListChanged() { ButLijstvernieuwenClick(); }

void TForm1::Progress(ProgressMeter meter, uint64_t done, uint64_t total) {
  // The zip meter takes ProgressMeter::Zip; every other meter goes to the transfer bar.
  QProgressBar* bar = meter == ProgressMeter::Zip ? zip_meter_ : transfer_bar_;
  // done is capped at total and a zero total gives 0. For example, 250 of 1000 sets 250, and 1500
  // of 1000 sets 1000.
  const double fraction = total == 0 ? 0.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
  bar->setValue(static_cast<int>(fraction * bar->maximum()));
}

}  // namespace tavinor::backup

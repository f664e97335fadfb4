/*
 * Builds the news window, a fixed-size dialog with a title bar label, a text view, an error line
 * and a button strip. A NewsSession child owns the document and all network work. The window wires
 * the session's signals straight to widget state, and each button calls one session operation. The
 * first show places the splash background and starts the session, and done or destruction closes
 * it so no download reaches a vanished window. ShowUpdatesEnNieuws supplies the real update
 * actions and runs the window modally.
 */
#include "news/window/form_updates_en_nieuws.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cstdlib>

#include "news/core/system_services.h"
#include "news/window/news_printing.h"

// The window's pictures live in a static library: register them once.
static void InitialiseNewsResources() { Q_INIT_RESOURCE(news); }

namespace tavinor::news {
namespace {

// The designed background of the view: plain white.
QPixmap DesignedBackground() {
  // A 32-by-32 tile, repeated by the brush over the whole viewport.
  QPixmap tile(32, 32);
  tile.fill(Qt::white);
  return tile;
}

void SetViewBackground(QTextBrowser* view, const QPixmap& tile) {
  QPalette palette = view->viewport()->palette();
  palette.setBrush(QPalette::Base, QBrush(tile));  // a texture brush is tiled
  view->viewport()->setPalette(palette);
  // Without auto-fill the viewport would not paint its Base brush, and the tile would not show.
  view->viewport()->setAutoFillBackground(true);
}

}  // namespace

// The low byte is red, the next green and the third blue: 0x0000FF gives pure red and 0xFF0000
// pure blue.
QColor ColourFromValue(uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

TFormUpdatesEnNieuws::TFormUpdatesEnNieuws(NewsEnvironment environment, UpdateActions actions,
                                         QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  // A function-local static makes the resource registration happen once, however many windows are
  // built.
  static const bool resources = (InitialiseNewsResources(), true);
  (void)resources;
  FormCreate();
  // Made after the widgets, so it is destroyed after them: the view never
  // shows a document that is gone.
  session_ = new NewsSession(std::move(environment), std::move(actions), this);
  // The view shares the session's document object; later loads change its content, not the
  // pointer, so no other call is needed.
  rv_->setDocument(session_->document());

  connect(session_, &NewsSession::refreshEnabledChanged, refresh_, &QWidget::setEnabled);
  // The button names the version it fetches, so the user knows what comes.
  connect(session_, &NewsSession::updateOfferChanged, this, [this](bool offered) {
    // The text is set before the button is shown, so it never appears with an outdated version.
    if (offered) download_->setText(QStringLiteral("Download versie ") + session_->properties().versie);
    download_->setVisible(offered);
  });
  connect(session_, &NewsSession::errorTextChanged, this, [this](const QString& text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
  });
  connect(session_, &NewsSession::updateProgressShown, progress_, &QWidget::setVisible);
  connect(session_, &NewsSession::updateProgress, progress_, &QProgressBar::setValue);
  // During an update the bar's text is the rate caption, not a percentage.
  connect(session_, &NewsSession::updateRate, progress_, &QProgressBar::setFormat);
}

// Both downloads stop here even when the window is destroyed without done being called.
TFormUpdatesEnNieuws::~TFormUpdatesEnNieuws() { FormClose(); }

void TFormUpdatesEnNieuws::FormCreate() {
  setWindowTitle(QApplication::applicationDisplayName());
  setWindowIcon(QIcon(QStringLiteral(":/news/morvel.svg")));
  // The layout below is built for this one size.
  setFixedSize(687, 488);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  title_ = new QLabel(QString::fromLatin1(kTitleBarCaption), this);
  title_->setAlignment(Qt::AlignCenter);
  title_->setFixedHeight(32);
  // Until ShowUpdatesEnNieuws overrides them, the title uses the built-in colours.
  setTitleColours(QColor(kTitleTextColour), QColor(kTitleBackgroundColour));

  rv_ = new QTextBrowser(this);
  rv_->setObjectName(QStringLiteral("rv"));
  // With navigation off, the view never loads a link itself; every click goes through rvJump and
  // OpenLink's scheme filter.
  rv_->setOpenLinks(false);
  rv_->setOpenExternalLinks(false);
  rv_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rv_->setFrameShape(QFrame::NoFrame);
  SetViewBackground(rv_, DesignedBackground());
  connect(rv_, &QTextBrowser::anchorClicked, this, &TFormUpdatesEnNieuws::rvJump);

  error_ = new QLabel(this);
  error_->setTextFormat(Qt::PlainText);  // a server's words are never markup here
  error_->setAutoFillBackground(true);
  QPalette info = error_->palette();
  // The error line takes the tooltip colours of the current style, so it stands out from the white
  // page.
  info.setColor(QPalette::Window, info.color(QPalette::ToolTipBase));
  info.setColor(QPalette::WindowText, info.color(QPalette::ToolTipText));
  error_->setPalette(info);
  error_->setContentsMargins(6, 2, 6, 2);
  error_->hide();

  download_ = new QPushButton(QStringLiteral("Download"), this);
  download_->hide();
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(true);
  // This shows the initial rate text before the first progress signal arrives.
  progress_->setFormat(QStringLiteral("0 Kb/s"));
  progress_->setAlignment(Qt::AlignCenter);
  progress_->setFixedWidth(180);
  progress_->setStyleSheet(QStringLiteral(
      "QProgressBar { border: 1px solid navy; background: white; color: black; }"
      "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
      "stop:0 navy, stop:1 blue); }"));
  progress_->hide();
  refresh_ = new QPushButton(QStringLiteral("&Verversen"), this);
  print_ = new QPushButton(QStringLiteral("&Afdrukken"), this);
  close_ = new QPushButton(QStringLiteral("&Sluiten"), this);
  // With no default button, Enter in the view cannot trigger a download or close the window.
  for (QPushButton* button : {download_, refresh_, print_, close_}) button->setAutoDefault(false);
  // Escape takes the Sluiten path, so it ends in done(Accepted) like the button does.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close_->click(); });

  auto* strip = new QWidget(this);
  strip->setFixedHeight(40);
  auto* buttons = new QHBoxLayout(strip);
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->addWidget(download_);
  buttons->addWidget(progress_);
  buttons->addStretch(1);
  buttons->addWidget(refresh_);
  buttons->addWidget(print_);
  buttons->addWidget(close_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(title_);
  column->addWidget(rv_, 1);
  column->addWidget(error_);
  column->addWidget(strip);

  connect(download_, &QPushButton::clicked, this, &TFormUpdatesEnNieuws::DownloadButtonClick);
  connect(refresh_, &QPushButton::clicked, this, &TFormUpdatesEnNieuws::VerversenbuttonClick);
  connect(print_, &QPushButton::clicked, this, &TFormUpdatesEnNieuws::PrintButtonClick);
  connect(close_, &QPushButton::clicked, this, &TFormUpdatesEnNieuws::OKButtonClick);
}

void TFormUpdatesEnNieuws::setTitleColours(const QColor& text, const QColor& background) {
  title_->setStyleSheet(QStringLiteral("QLabel { font-family: Tahoma; font-weight: bold; "
                                       "font-size: 19px; color: %1; background-color: %2; }")
                            .arg(text.name(), background.name()));
}

QString TFormUpdatesEnNieuws::jobTitle() const { return windowTitle() + u' ' + title_->text(); }

void TFormUpdatesEnNieuws::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent also fires when the window is shown again, for example after minimising; the session
  // is started only once.
  if (shown_) return;
  shown_ = true;
  // A window with an owner is placed by Qt; a window without one is centred on its screen's free
  // area.
  if (!parentWidget()) {
    if (const QScreen* screen = this->screen()) {
      move(screen->availableGeometry().center() - rect().center());
    }
  }
  FormShow();
}

void TFormUpdatesEnNieuws::FormShow() {
  // If the picture resource cannot be loaded, the white tile from FormCreate stays.
  const QPixmap splash(QStringLiteral(":/news/SplashBG.png"));
  if (!splash.isNull()) SetViewBackground(rv_, splash);
  session_->show();
}

void TFormUpdatesEnNieuws::FormClose() {
  // session_ is set in the constructor; FormClose may run twice, first from done and then from the
  // destructor.
  if (session_) session_->close();
}

// Accept, reject and the close button all come through here, so every way out stops the session
// first.
void TFormUpdatesEnNieuws::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TFormUpdatesEnNieuws::VerversenbuttonClick() { session_->refresh(); }

void TFormUpdatesEnNieuws::PrintButtonClick() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The job title joins the window title and the title bar text, with a space between them.
  PrintNews(*session_->document(), printer, jobTitle());
}

void TFormUpdatesEnNieuws::OKButtonClick() { done(QDialog::Accepted); }

void TFormUpdatesEnNieuws::DownloadButtonClick() { session_->downloadUpdate(); }

void TFormUpdatesEnNieuws::rvJump(const QUrl& link) { OpenLink(link); }

// Returns false for any other scheme, such as file or javascript, and opens nothing.
bool TFormUpdatesEnNieuws::OpenLink(const QUrl& link) {
  const QString scheme = link.scheme().toLower();
  if (scheme != u"http" && scheme != u"https" && scheme != u"mailto") return false;
  if (scheme != u"mailto") return QDesktopServices::openUrl(link);
  // A mail link may fill in a mail, never attach the user's files to it.
  QStringList kept;
  // The query is split raw, so each field keeps its original encoding when it is kept.
  for (const QString& field : link.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
    // The name is decoded before the test: "subject=Hi&%61ttach=x" keeps only "subject=Hi", and
    // "ATTACH" or " attachment" are dropped too.
    const QString name = QUrl::fromPercentEncoding(field.section(u'=', 0, 0).toUtf8()).trimmed();
    if (!name.startsWith(QStringLiteral("attach"), Qt::CaseInsensitive)) kept << field;
  }
  QUrl mail(link);
  // With no fields left, the query is cleared entirely rather than left as a bare "?".
  mail.setQuery(kept.isEmpty() ? QString() : kept.join(u'&'));
  return QDesktopServices::openUrl(mail);
}

void ShowUpdatesEnNieuws(QWidget* owner, const QString& product_code, uint32_t title_text_colour,
                         uint32_t title_background_colour) {
  UpdateActions actions;
  actions.start_update = &StartUpdateFile;
  // std::_Exit ends the process without running destructors or atexit handlers, so the update can
  // start while nothing of this program lingers.
  actions.end_process = [](int code) { std::_Exit(code); };
  TFormUpdatesEnNieuws* form = nullptr;
  // The pointer is captured by reference and set once the window exists. The save dialog is asked
  // only after that, so it gets the window as its parent.
  actions.choose_save_file = [&form](const QString& proposed) {
    const QString suffix = QFileInfo(proposed).suffix();
    // The filter follows the proposed name: "setup.run" offers "Updates (*.run)", and a name with
    // no suffix offers all files.
    return QFileDialog::getSaveFileName(form, QApplication::applicationDisplayName(),
                                        QDir::home().filePath(proposed),
                                        suffix.isEmpty() ? QStringLiteral("Updates (*)")
                                                         : QStringLiteral("Updates (*.%1)").arg(suffix));
  };
  TFormUpdatesEnNieuws window(NewsEnvironment::ForThisProgram(product_code), std::move(actions), owner);
  form = &window;
  // Either colour alone may be given; the other keeps its built-in value.
  if (title_text_colour != kNoColour || title_background_colour != kNoColour) {
    window.setTitleColours(
        title_text_colour != kNoColour ? ColourFromValue(title_text_colour) : QColor(kTitleTextColour),
        title_background_colour != kNoColour ? ColourFromValue(title_background_colour)
                                             : QColor(kTitleBackgroundColour));
  }
  // The window lives on this stack frame; when exec returns, its destructor closes the session.
  window.exec();
}

}  // namespace tavinor::news

// The window under the offscreen platform: its parts, closing (also in the
// middle of a download), links, printing, and a picture for review.

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextDocument>

#include "news/core/update_verification.h"
#include "news/window/form_updates_en_nieuws.h"
#include "news/window/news_printing.h"
#include "tests/news/news_fixture.h"

namespace tavinor::news::testing {
namespace {

// One document serves several tests. It offers 2012.2.0 and has headings, a keyword span, an https
// link and a last-modified value; it is both served and printed.
const QByteArray kRichNews = NewsHtml(
    QStringLiteral("2012.2.0"), QStringLiteral("https://x.nl/setup.sh"), QStringLiteral("40123.5"), {},
    QStringLiteral("<p class=\"Heading\">Tavinor 2012 versie *VERSION*</p>"
                   "<p class=\"Subheading\">Nieuw in deze versie</p>"
                   "<p class=\"NormalText\">De <span class=\"Keywords\">loonaangifte</span> over 2012 is "
                   "bijgewerkt. Lees meer op <a class=\"Jump1\" href=\"https://www.quarel.nl/nieuws\">onze "
                   "website</a>.</p><p class=\"Centered\">Quarel</p>"));

class news_Window : public NewsTest {};

// Receives the links the desktop is asked to open.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  // One entry per call, in order.
  QList<QUrl> links;
 public slots:
  // setUrlHandler below finds this slot by the name "open", so renaming it breaks the link test.
  void open(const QUrl& url) { links << url; }
};

TEST_F(news_Window, PartsAsDesigned) {
  // Offline, so no fetch races the checks of the fixed parts.
  online_ = false;
  TFormUpdatesEnNieuws window(Environment(), {});
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarel Tavinor Updates en Nieuws"));
  EXPECT_EQ(window.size(), QSize(687, 488));
  EXPECT_EQ(window.titleBar()->text(), QStringLiteral(" Updates en nieuws"));
  // The job title is expected to be the window title, a space, then the title bar text, which
  // starts with its own space.
  EXPECT_EQ(window.jobTitle(), QStringLiteral("Quarel Tavinor Updates en Nieuws  Updates en nieuws"));
  EXPECT_EQ(window.refreshButton()->text(), QStringLiteral("&Verversen"));
  EXPECT_EQ(window.printButton()->text(), QStringLiteral("&Afdrukken"));
  EXPECT_EQ(window.closeButton()->text(), QStringLiteral("&Sluiten"));
  EXPECT_EQ(window.downloadButton()->text(), QStringLiteral("Download"));
  EXPECT_EQ(window.progressBar()->format(), QStringLiteral("0 Kb/s"));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  // The download button, progress bar and error line appear only once there is something to show.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(window.downloadButton()->isVisible());
  EXPECT_FALSE(window.progressBar()->isVisible());
  EXPECT_FALSE(window.errorLabel()->isVisible());

  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(news_Window, ShowsServedNewsWithItsOfferAndLinks) {
  server_.serve(QStringLiteral("/quarel/TAV2012.html"), {200, "OK", kRichNews});
  TFormUpdatesEnNieuws window(Environment(), {});
  window.show();
  // The button appears only once the served document offers a newer version, and its text names
  // that version.
  ASSERT_TRUE(WaitFor([&] { return window.downloadButton()->isVisible(); }));
  EXPECT_EQ(window.downloadButton()->text(), QStringLiteral("Download versie 2012.2.0"));
  // The heading's *VERSION* is expected to read 2012.1.0 although the document offers 2012.2.0.
  EXPECT_TRUE(window.view()->toPlainText().startsWith(QStringLiteral("Tavinor 2012 versie 2012.1.0")));
  EXPECT_FALSE(window.errorLabel()->isVisible());

  LinkCatcher catcher;
  // Sends https openings to the catcher instead of the desktop. The handler is removed before the
  // check, so no later test inherits it.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  emit window.view()->anchorClicked(QUrl(QStringLiteral("https://www.quarel.nl/nieuws")));
  // OpenLink refuses a file address, so only the clicked https link reaches the catcher.
  EXPECT_FALSE(TFormUpdatesEnNieuws::OpenLink(QUrl(QStringLiteral("file:///etc/passwd"))));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  EXPECT_EQ(catcher.links, QList<QUrl>{QUrl(QStringLiteral("https://www.quarel.nl/nieuws"))});

  // A picture for review, beside the test program.
  const QString picture = QDir::current().filePath(QStringLiteral("morvel-window.png"));
  // The picture is only saved and its path printed; nothing compares it.
  EXPECT_TRUE(window.grab().save(picture));
  std::printf("window picture: %s\n", qPrintable(picture));
}

TEST_F(news_Window, ErrorLineOnAFailedRefresh) {
  online_ = false;
  TFormUpdatesEnNieuws window(Environment(), {});
  window.show();
  window.refreshButton()->click();
  // The click disables the button at once, and it is enabled again when the refresh ends.
  EXPECT_FALSE(window.refreshButton()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return window.refreshButton()->isEnabled(); }));
  EXPECT_TRUE(window.errorLabel()->isVisible());
  EXPECT_EQ(window.errorLabel()->text(), QStringLiteral("Fout: (TAV2012) 404 Not Found"));
}

TEST_F(news_Window, ClosingDuringADownloadStopsItAndNothingArrivesLater) {
  const QByteArray big(256 * 1024, 'u');
  // The update file and the news page are both sent slowly, so both downloads are still running
  // when the window closes.
  tls_server_.serve(QStringLiteral("/slow.bin"), {200, "OK", big, 4 * 1024, 10});
  server_.serve(QStringLiteral("/quarel/TAV2012.html"), {200, "OK", kRichNews, 16, 200});
  WriteFile(cachedFile(), NewsHtml(QStringLiteral("2012.2.0"), tls_server_.base() + QStringLiteral("/slow.bin"),
                                   {}, Sha256Hex(big)));
  // A past day, so showing the window starts the news fetch.
  WriteSettings(QStringLiteral("LastWebCheckInt"), QStringLiteral("2"));
  // Every action only sets asked_anything, so any prompt, start or end that happens after closing
  // shows up.
  UpdateActions actions;
  bool asked_anything = false;
  actions.choose_save_file = [&](const QString&) { asked_anything = true; return QString(); };
  actions.start_update = [&](const QString&) { return asked_anything = true; };
  actions.end_process = [&](int) { asked_anything = true; };

  auto* window = new TFormUpdatesEnNieuws(Environment(), actions);
  QPointer<TFormUpdatesEnNieuws> alive(window);
  window->show();
  ASSERT_TRUE(window->session().newsDownload().isBusy());
  window->downloadButton()->click();
  EXPECT_TRUE(window->progressBar()->isVisible());
  ASSERT_TRUE(WaitFor([&] { return window->progressBar()->value() > 0; }));
  EXPECT_TRUE(window->session().updateDownload().isBusy());

  // Closing must stop both downloads before the window is deleted.
  window->closeButton()->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->session().updateDownload().state(), Download::State::Idle);
  EXPECT_EQ(window->session().newsDownload().state(), Download::State::Idle);
  delete window;
  // Gives the servers time to keep sending, to show that none of it reaches the deleted window.
  QTest::qWait(300);  // the servers keep sending for a while

  EXPECT_TRUE(messages_.messages().empty());
  EXPECT_FALSE(asked_anything);
  EXPECT_FALSE(QFile::exists(temp_.filePath(QStringLiteral("UpdateTAV2012.bin"))));
  // The day stays at 2 because the stopped fetch never completed.
  EXPECT_TRUE(ReadSetting(QStringLiteral("LastWebCheckInt")) == QStringLiteral("2"));
}

TEST_F(news_Window, PrintsTheDocumentUnderItsJobTitle) {
  QTextDocument document;
  // LoadNews fills a bare document, so printing is tested without a window.
  LoadNews(document, QString::fromUtf8(kRichNews));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = temp_.filePath(QStringLiteral("nieuws.pdf"));
  printer.setOutputFileName(pdf);
  // PrintNews is expected to return 1 and to use the job title as the printer's document name.
  EXPECT_EQ(PrintNews(document, printer, QStringLiteral("Quarel Tavinor Updates en Nieuws  Updates en nieuws")), 1);
  EXPECT_EQ(printer.docName(), QStringLiteral("Quarel Tavinor Updates en Nieuws  Updates en nieuws"));
  ASSERT_TRUE(QFile::exists(pdf));

  QTextDocument empty;
  EXPECT_EQ(PrintNews(empty, printer, QStringLiteral("x")), 0);

  // The text inside the PDF is checked only when the extraction tool is installed.
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
    GTEST_SKIP() << "pdftotext is not installed; the PDF text is not checked";
  }
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(10000));
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QStringLiteral("Nieuw in deze versie"))) << out.toStdString();
}

}  // namespace
}  // namespace tavinor::news::testing

#include "news_window_test.moc"

#pragma once
// The news and updates window: a title bar, the news document, a hidden
// error line and the button strip. It shows what the session says and hands
// its buttons to the session.

#include <QColor>
#include <QDialog>
#include <QUrl>

#include "news/core/news_session.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;

namespace tavinor::news {

inline constexpr const char* kTitleBarCaption = " Updates en nieuws";
// The colour value that means "keep the designed colour".
inline constexpr uint32_t kNoColour = 0x1FFFFFFF;
inline constexpr QRgb kTitleTextColour = qRgb(229, 239, 245);
inline constexpr QRgb kTitleBackgroundColour = qRgb(0, 64, 128);

class TFormUpdatesEnNieuws : public QDialog {
  Q_OBJECT

 public:
  TFormUpdatesEnNieuws(NewsEnvironment environment, UpdateActions actions, QWidget* owner = nullptr);
  ~TFormUpdatesEnNieuws() override;

  void setTitleColours(const QColor& text, const QColor& background);

  NewsSession& session() { return *session_; }
  QTextBrowser* view() const { return rv_; }
  QLabel* titleBar() const { return title_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* downloadButton() const { return download_; }
  QProgressBar* progressBar() const { return progress_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* closeButton() const { return close_; }
  // The print job title: window caption + " " + title bar caption.
  QString jobTitle() const;

  // Hands a link of the document to the desktop. Only web and mail addresses
  // are opened, mail addresses without attachments; returns false for any
  // other.
  static bool OpenLink(const QUrl& link);

  void done(int result) override;  // every way of closing ends here

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void VerversenbuttonClick();
  void PrintButtonClick();
  void OKButtonClick();
  void DownloadButtonClick();
  void rvJump(const QUrl& link);

  QLabel* title_ = nullptr;
  QTextBrowser* rv_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* download_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* close_ = nullptr;
  NewsSession* session_ = nullptr;
  bool shown_ = false;
};

// QColor of a colour value stored as 0x00BBGGRR.
QColor ColourFromValue(uint32_t value);

// Shows the news window modally for the product and destroys it when it
// closes. Colours equal to kNoColour keep the designed title bar colours.
void ShowUpdatesEnNieuws(QWidget* owner, const QString& product_code, uint32_t title_text_colour,
                         uint32_t title_background_colour);

}  // namespace tavinor::news

#pragma once
// The news and updates viewer without its window: which document is shown,
// when the news is fetched, what the fetch changes, and the update from its
// download to its start. The window shows what the signals say and calls the
// operations from its buttons.

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

#include "news/core/download.h"
#include "news/core/news_document.h"
#include "news/core/news_settings.h"
#include "platform/clock/clock.h"

class QTextDocument;

namespace tavinor::news {

inline constexpr const char* kApplicationTitle = "Quarel Tavinor Updates en Nieuws";
inline constexpr const char* kUpdateAgent = "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)";

inline constexpr const char* kUpdateQuestion =
    "U kunt de update nu uitvoeren of op een later moment. Wilt u de update nu uitvoeren, \r\n"
    "dan wordt het programma nu afgesloten. Wilt u de update later uitvoeren, dan krijgt u de \r\n"
    "gelegenheid om deze op een plaats van uw keuze op te slaan.\r\n\r\n"
    "Wilt u de update nu uitvoeren?";
inline constexpr const char* kUpdateNotDownloaded =
    "De update kon niet gedownload worden. Is de internetverbinding misschien verbroken?";
inline constexpr const char* kUpdateNotVerified =
    "De update kan niet automatisch worden uitgevoerd, omdat niet vastgesteld kon worden dat het "
    "bestand ongewijzigd van de leverancier komt.\r\n\r\n"
    "Wilt u de update op een plaats van uw keuze opslaan?";

// Where the viewer finds its files and settings, and how it looks at the
// network.
struct NewsEnvironment {
  QString product_code;    // e.g. "TAV2012"
  QString temp_folder;     // the cached document and the downloaded update
  QString program_folder;  // the shipped document
  QString file_version;    // the program's own four-number version
  QString settings_file;
  std::function<bool(const QUrl&)> has_connection;  // towards the news server
  QList<QSslCertificate> trusted_certificates;      // besides the system's

  // This program's own: the temporary folder, the program's folder, the
  // compiled-in version, the user's settings file and the real network.
  static NewsEnvironment ForThisProgram(const QString& product_code);
};

// What the window does for an update.
struct UpdateActions {
  // Asks where to save a copy; the proposed file name is given. Empty: the
  // user cancelled.
  std::function<QString(const QString& proposed_name)> choose_save_file;
  // Starts the saved update; false when it could not be started.
  std::function<bool(const QString& file)> start_update;
  // Ends the process at once with the exit code.
  std::function<void(int exit_code)> end_process;
};

class NewsSession : public QObject {
  Q_OBJECT

 public:
  NewsSession(NewsEnvironment environment, UpdateActions actions, QObject* parent = nullptr);
  ~NewsSession() override;

  QTextDocument* document() const { return document_; }
  const DocumentProperties& properties() const { return properties_; }
  const QUrl& newsAddress() const { return news_address_; }
  const QString& ProductCode() const { return environment_.product_code; }
  // The update address the document gives (its `Url`); empty: none.
  QUrl GetUpdateUrl() const { return QUrl(properties_.url); }
  QString programVersion() const;
  bool isUpdateAvailable() const;
  // The document shown came over https or with the program: an update it
  // names may run. One that came over plain http is only offered for saving.
  bool isDocumentSecure() const { return document_secure_; }
  NewsSettings& settings() { return settings_; }
  Download& newsDownload() { return news_; }
  Download& updateDownload() { return update_; }
  QString cachedDocumentPath() const;
  QString updateFilePath() const;

  // The window is shown: the cached (else the shipped) document, the version
  // marker, the news download when it is due, the update offer.
  void show();
  // Fetches the news now, unless a fetch is running.
  void refresh();
  // Downloads the update the document names.
  void downloadUpdate();
  // The window closes: both downloads stop and nothing reaches it any more.
  void close();

 signals:
  void documentLoaded();
  void refreshEnabledChanged(bool enabled);
  void updateOfferChanged(bool offered);
  void errorTextChanged(const QString& text);  // empty: hide the error label
  void updateProgressShown(bool shown);
  void updateProgress(int percent);
  void updateRate(const QString& caption);

 private:
  // Shows the document; the reason when it cannot be shown (it is not then).
  QString ShowDocument(const QByteArray& bytes, bool secure);
  void ShowStartDocument();
  void ShowError(const QString& text);
  void OnNewsFinished();
  void OnUpdateProgress(qint64 received, qint64 total);
  void OnUpdateFinished();
  void OfferCopy(const QByteArray& content);

  NewsEnvironment environment_;
  UpdateActions actions_;
  NewsSettings settings_;
  QTextDocument* document_;
  DocumentProperties properties_;
  QUrl news_address_;
  QUrl update_address_;
  QString update_sha256_;
  bool document_secure_ = false;
  bool update_document_secure_ = false;
  Download news_;
  Download update_;
  bool visible_ = false;
  // The speed display: when it was last shown and the bytes received then.
  clock::TimePoint LastRateTime{};
  qint64 LastRateBytes = 0;
};

}  // namespace tavinor::news

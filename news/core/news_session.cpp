#include "news/core/news_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>

#include "news/core/daily_check.h"
#include "news/core/news_address.h"
#include "news/core/news_html.h"
#include "news/core/program_version.h"
#include "news/core/system_services.h"
#include "news/core/transfer_rate.h"
#include "news/core/update_verification.h"
#include "platform/resources/resource_file.h"
#include "platform/ui/message_service.h"

namespace tavinor::news {
namespace {

constexpr qint64 kMaxNewsBytes = 16 << 20;

Download::Options NewsOptions() {
  Download::Options options;
  options.agent = QByteArrayLiteral("Quarel Tavinor Updates en Nieuws/") + QByteArray(MORVEL_FILE_VERSION);
  options.connection_retries = 1;
  options.max_bytes = kMaxNewsBytes;
  return options;
}

Download::Options UpdateOptions() {
  Download::Options options;
  options.agent = kUpdateAgent;
  options.max_bytes = qint64{1} << 30;
  options.inactivity_timeout_ms = 60000;
  options.deadline_ms = 30 * 60 * 1000;  // half an hour for the whole update
  return options;
}

// Writes the file whole or not at all. Returns false when it could not.
bool WriteWhole(const QString& file, const QByteArray& bytes) {
  QSaveFile out(file);
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

ui::Answer Say(const char* text, ui::Icon icon, ui::Buttons buttons = ui::Buttons::Ok) {
  return ui::Show(kApplicationTitle, text, icon, buttons);
}

}  // namespace

NewsEnvironment NewsEnvironment::ForThisProgram(const QString& product_code) {
  NewsEnvironment environment;
  environment.product_code = product_code;
  environment.temp_folder = UserTempFolder(QDir::tempPath());
  if (environment.temp_folder.isEmpty()) {
    // No private folder under the temporary one: the user's cache folder is.
    environment.temp_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(environment.temp_folder);
  }
  // The shipped news: under share/tavinor when installed, beside the program in the build tree.
  environment.program_folder = QString::fromStdString(
      resources::ResourceFile((product_code + QStringLiteral(".html")).toStdString()).parent_path().string());
  environment.file_version = ProgramFileVersion();
  environment.settings_file = NewsSettings::DefaultFile();
  environment.has_connection = &HasConnectionTo;
  return environment;
}

NewsSession::NewsSession(NewsEnvironment environment, UpdateActions actions, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      actions_(std::move(actions)),
      settings_(environment_.settings_file),
      document_(new NewsDocument(this)),
      news_address_(NewsAddress(settings_.newsServer(), environment_.product_code)),
      news_(NewsOptions(), this),
      update_(UpdateOptions(), this) {
  news_.addTrustedCertificates(environment_.trusted_certificates);
  update_.addTrustedCertificates(environment_.trusted_certificates);
  document_->setDefaultStyleSheet(NewsStyleSheet());
  connect(&news_, &Download::finished, this, &NewsSession::OnNewsFinished);
  connect(&update_, &Download::progress, this, &NewsSession::OnUpdateProgress);
  connect(&update_, &Download::finished, this, &NewsSession::OnUpdateFinished);
}

NewsSession::~NewsSession() { close(); }

QString NewsSession::programVersion() const { return GetProgramVersion(environment_.file_version); }

bool NewsSession::isUpdateAvailable() const { return IsUpdateAvailable(programVersion(), properties_); }

QString NewsSession::cachedDocumentPath() const {
  return CachedDocumentPath(environment_.temp_folder, environment_.product_code);
}

QString NewsSession::updateFilePath() const {
  return QDir(environment_.temp_folder)
      .filePath(UpdateFileName(environment_.product_code, update_address_));
}

QString NewsSession::ShowDocument(const QByteArray& bytes, bool secure) {
  const QString html = DecodeHtml(bytes);
  const PreparedHtml prepared = PrepareForView(html, programVersion());
  if (!prepared.ok) return prepared.error;
  properties_ = ReadProperties(html);
  document_secure_ = secure;
  LoadNews(*document_, prepared.html);
  document_->size();  // the whole layout now, before the document counts as shown
  emit documentLoaded();
  return QString();
}

void NewsSession::ShowError(const QString& text) {
  emit errorTextChanged(QStringLiteral("Fout: (") + environment_.product_code + QStringLiteral(") ") + text);
}

void NewsSession::ShowStartDocument() {
  // A cached copy that is not this user's own, or cannot be shown, goes.
  if (const auto cached = ReadOwnFile(cachedDocumentPath(), kMaxNewsBytes)) {
    const QString refused = ShowDocument(*cached, settings_.cachedOverHttps());
    if (refused.isEmpty()) return;
    QFile::remove(cachedDocumentPath());
    ShowError(refused);
  }
  QFile shipped(ShippedDocumentPath(environment_.program_folder, environment_.product_code));
  if (shipped.open(QIODevice::ReadOnly)) {
    // Installed with the program, it is as trusted as the program.
    const QString refused = ShowDocument(shipped.read(kMaxNewsBytes), true);
    if (!refused.isEmpty()) ShowError(refused);
  }
}

void NewsSession::show() {
  visible_ = true;
  ShowStartDocument();
  if (IsNewsDue(TodayNumber(), settings_.lastWebCheck()) &&
      (!environment_.has_connection || environment_.has_connection(news_address_))) {
    news_.start(news_address_);
  }
  emit updateOfferChanged(isUpdateAvailable());
}

void NewsSession::refresh() {
  if (news_.isBusy()) return;
  emit refreshEnabledChanged(false);
  news_.start(news_address_);
}

void NewsSession::OnNewsFinished() {
  emit refreshEnabledChanged(true);
  if (!visible_) return;
  const QByteArray& content = news_.content();
  if (!content.isEmpty()) {
    const bool secure = news_.finalUrl().scheme() == u"https";
    const QString refused = ShowDocument(content, secure);
    if (!refused.isEmpty()) {
      // Never kept: the next start shows what it showed before and tries again.
      ShowError(refused);
      return;
    }
    // Kept only now that it was shown, so a document that cannot be shown
    // never comes back at the next start. The day counts only when the news
    // was kept: without a cached copy the next start would show older news
    // all day.
    settings_.setCachedOverHttps(false);
    if (WriteWhole(cachedDocumentPath(), content)) {
      settings_.setCachedOverHttps(secure);
      settings_.setLastWebCheck(TodayNumber());
    }
    emit updateOfferChanged(isUpdateAvailable());
    emit errorTextChanged(QString());
    const QLocale locale;
    const QString stamp =
        NormaliseStamp(properties_.last_modified, locale.groupSeparator(), locale.decimalPoint());
    if (IsNewerStamp(stamp, settings_.lastWebModified())) settings_.setLastWebModified(stamp);
  } else if (!news_.errorText().isEmpty()) {
    ShowError(news_.errorText());
  }
}

void NewsSession::downloadUpdate() {
  if (!update_.isBusy()) {
    // What the document says now is what the download is checked against,
    // even when the news is refreshed meanwhile.
    update_address_ = GetUpdateUrl();
    update_sha256_ = properties_.sha256;
    update_document_secure_ = document_secure_;
  }
  LastRateTime = clock::Now();
  LastRateBytes = 0;
  emit updateProgressShown(true);
  update_.start(update_address_);  // ignored while a download runs
}

void NewsSession::OnUpdateProgress(qint64 received, qint64 total) {
  const clock::TimePoint now = clock::Now();
  const std::chrono::duration<double> elapsed = now - LastRateTime;
  if (elapsed.count() > 1.0) {
    emit updateRate(RateCaption(static_cast<double>(received - LastRateBytes) / elapsed.count()));
    LastRateBytes = received;
    LastRateTime = now;
  }
  emit updateProgress(total > 0 ? static_cast<int>(received * 100 / total) : 0);
}

void NewsSession::OnUpdateFinished() {
  emit updateProgressShown(false);
  const QByteArray content = update_.content();
  if (content.isEmpty()) {
    Say(kUpdateNotDownloaded, ui::Icon::Error);
    return;
  }
  const QString file = updateFilePath();
  if (!WriteWhole(file, content)) {
    // The update cannot be kept in the temporary folder: a copy elsewhere can.
    ui::Show(kApplicationTitle, "De update kon niet opgeslagen worden in " + file.toStdString(),
             ui::Icon::Error);
    OfferCopy(content);
    return;
  }
  // Whoever answers a plain http request could name both the update and its
  // digest: only a document that came over https can vouch for an update.
  if (!update_document_secure_ || !IsVerifiedUpdate(update_.finalUrl(), content, update_sha256_)) {
    if (Say(kUpdateNotVerified, ui::Icon::Warning, ui::Buttons::YesNo) == ui::Answer::Yes) {
      OfferCopy(content);
    }
    return;
  }
  if (Say(kUpdateQuestion, ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes) {
    if (actions_.start_update && actions_.start_update(file)) {
      if (actions_.end_process) actions_.end_process(1);
      return;
    }
    ui::Show(kApplicationTitle, "De update kon niet gestart worden: " + file.toStdString(),
             ui::Icon::Error);
    return;
  }
  OfferCopy(content);
}

void NewsSession::OfferCopy(const QByteArray& content) {
  if (!actions_.choose_save_file) return;
  const QString target = actions_.choose_save_file(UpdateFileName(environment_.product_code, update_address_));
  if (target.isEmpty()) return;
  if (!WriteWhole(target, content)) {
    ui::Show(kApplicationTitle, "De update kon niet opgeslagen worden in " + target.toStdString(),
             ui::Icon::Error);
  }
}

void NewsSession::close() {
  visible_ = false;
  disconnect(&news_, nullptr, this, nullptr);
  disconnect(&update_, nullptr, this, nullptr);
  news_.stop();
  update_.stop();
}

}  // namespace tavinor::news

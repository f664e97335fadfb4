// morvel: the news and updates viewer of the payroll program.

#include <QApplication>
#include <QNetworkProxyFactory>
#include <exception>

#include "news/core/crash_settings.h"
#include "news/core/news_session.h"
#include "news/core/news_settings.h"
#include "news/core/program_version.h"
#include "news/window/form_updates_en_nieuws.h"
#include "platform/ui/message_box.h"
#include "platform/crashreport/crash_dispatch.h"
#include "platform/crashreport/crash_reporting_application.h"
#include "platform/random/random_source.h"
#include "platform/ui/message_service.h"

int main(int argc, char* argv[]) {
  using namespace tavinor;
  crashreport::CrashReportingApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("morvel"));
  QApplication::setApplicationDisplayName(QString::fromLatin1(news::kApplicationTitle));
  random::Randomize();
  QNetworkProxyFactory::setUseSystemConfiguration(true);  // the system's proxy, as other programs
  ui::InstallMessageBoxHandler();

  const news::NewsSettings settings(news::NewsSettings::DefaultFile());
  // Active from here to the end of the program.
  crashreport::ScopedPolicy crash_policy(news::CrashPolicy(
      settings, QApplication::applicationFilePath().toStdString(), news::ProgramFileVersion().toStdString()));
  std::set_terminate([] {
    crashreport::Handle(std::current_exception());
    crashreport::WaitForUploads(crashreport::kUploadDeadline + std::chrono::seconds(1));
    std::abort();
  });

  news::ShowUpdatesEnNieuws(nullptr, QStringLiteral("TAV2012"), news::kNoColour, news::kNoColour);
  return 0;
}

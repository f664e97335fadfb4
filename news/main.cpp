// morvel: the news and updates viewer of the payroll program.

#include <QApplication>
#include <QNetworkProxyFactory>
#include <exception>
#include <optional>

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
#include "platform/ui/window_command_line.h"

namespace {

// The help text in Dutch, shown for -h or --help.
constexpr const char* kHelp = R"(gebruik: morvel [opties]

Updates en Nieuws van het Tavinor-salarisprogramma: toont het nieuws van de
server (of de meegeleverde kopie als de server onbereikbaar is) en biedt een
nieuwere versie van het programma aan om te downloaden. De knop Download noemt
de versie die hij ophaalt. Een update wordt alleen uitgevoerd als zijn
controlegetal klopt.

opties:
  -h, --help   deze tekst (opent geen venster)
  --version    de versie van het programma

Instellingen: ~/.config/tavinor/morvel.ini.
)";

}  // namespace

int main(int argc, char* argv[]) {
  using namespace tavinor;
  ui::WindowCommandLine command_line(QStringLiteral("morvel"), QString::fromUtf8(kHelp),
                                     QStringLiteral(TAVINOR_VERSION));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Help and version are answered before any QApplication exists, so they print and return without
  // opening a window.
  if (const std::optional<int> status = command_line.Early(arguments)) return *status;

  crashreport::CrashReportingApplication app(argc, argv);
  // The remaining options are checked against the list as the constructed application reports it.
  if (const std::optional<int> status = command_line.Check(QApplication::arguments())) return *status;
  QApplication::setApplicationName(QStringLiteral("morvel"));
  QApplication::setApplicationDisplayName(QString::fromLatin1(news::kApplicationTitle));
  random::Randomize();
  // News and update downloads then use the same proxy as the rest of the desktop.
  QNetworkProxyFactory::setUseSystemConfiguration(true);  // the system's proxy, as other programs
  ui::InstallMessageBoxHandler();

  // The settings are read before the crash policy, which takes them as input. The crash servers
  // named in the INI file therefore apply.
  const news::NewsSettings settings(news::NewsSettings::DefaultFile());
  // Active from here to the end of the program.
  crashreport::ScopedPolicy crash_policy(news::CrashPolicy(
      settings, QApplication::applicationFilePath().toStdString(), news::ProgramFileVersion().toStdString()));
  // An uncaught exception is handed to crash reporting. Its uploads get one second beyond their
  // own deadline before the process aborts.
  std::set_terminate([] {
    crashreport::Handle(std::current_exception());
    crashreport::WaitForUploads(crashreport::kUploadDeadline + std::chrono::seconds(1));
    std::abort();
  });

  // The window is modal, so this returns only when it closes; the program then exits with 0
  // whatever happened inside.
  news::ShowUpdatesEnNieuws(nullptr, QStringLiteral("TAV2012"), news::kNoColour, news::kNoColour);
  return 0;
}

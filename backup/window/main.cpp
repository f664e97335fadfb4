// tavinorbackup: the backup tool's window over the payroll data.

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>

#include "backup/core/folders.h"
#include "backup/core/texts.h"
#include "backup/window/backup_window.h"
#include "platform/crashreport/crash_dispatch.h"
#include "platform/crashreport/crash_reporting_application.h"
#include "platform/random/random_source.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_command_line.h"

namespace {

// Help text handed to WindowCommandLine together with the program name and version; keep its
// option list in step with the options added to the parser below.
constexpr const char* kHelp = R"(gebruik: tavinorbackup [opties]

Het venster Tavinor Backup: maakt backups van de gegevens van het
Tavinor-salarisprogramma, zet ze terug, verwijdert ze en wisselt ze uit met de
helpdesk. De kleur van een backup in de lijst zegt wat hij is: lime (deze
administratie), olive (ander programma of jaar) of red (geen backup van deze
soort). Voor scripts en geplande backups is er tavinorbackup-cli.

opties:
  --program-dir DIR  de map van het salarisprogramma (standaard: de map van dit
                     programma als het salarisprogramma daar staat, anders de
                     instelling Path); ook als --program-dir=DIR
  -h, --help         deze tekst (opent geen venster)
  --version          de versie van het programma

Instellingen: $TAVINOR_BACKUP_SETTINGS of ~/.config/tavinor/backup.ini.
)";

}  // namespace

int main(int argc, char* argv[]) {
  using namespace tavinor;
  ui::WindowCommandLine command_line(QStringLiteral("tavinorbackup"), QString::fromUtf8(kHelp),
                                     QStringLiteral(QT_STRINGIFY(TAVINOR_VERSION)));
  // The empty description leaves the help to kHelp. The value name DIR makes the option take a
  // value, so QCommandLineParser accepts both "--program-dir DIR" and "--program-dir=DIR".
  const QCommandLineOption program_dir_option(QStringLiteral("program-dir"), QString(), QStringLiteral("DIR"));
  command_line.parser().addOption(program_dir_option);
  QStringList arguments;
  // No QApplication exists yet, so QApplication::arguments() cannot be used; argv is decoded by
  // hand for Early, and any status it returns ends the program before an application object is
  // made.
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (const std::optional<int> status = command_line.Early(arguments)) return *status;

  crashreport::CrashReportingApplication app(argc, argv);
  // Check parses again, now on the arguments as the application object sees them; a returned
  // status also exits here, before any window.
  if (const std::optional<int> status = command_line.Check(QApplication::arguments())) return *status;
  QApplication::setApplicationName(QStringLiteral("tavinorbackup"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(backup::texts::kApplicationTitle));
  QApplication::setDesktopFileName(QStringLiteral("tavinorbackup"));
  // The program speaks Dutch: so do its dialogs and standard buttons.
  QTranslator qt_texts;
  // If Qt's own Dutch translations are missing from its translations folder, the standard buttons
  // simply stay untranslated. qt_texts lives on main's stack until exec returns, as the installed
  // translator must.
  if (qt_texts.load(QStringLiteral("qtbase_nl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }
  random::Randomize();
  ui::InstallMessageBoxHandler();

  backup::ToolOptions options;
  options.executable_name = backup::OwnExecutableName();
  // Falls back to the file name of argv[0] when OwnExecutableName gives nothing, e.g.
  // "/opt/tavinor/tavinorbackup" becomes "tavinorbackup".
  if (options.executable_name.empty()) options.executable_name = std::filesystem::path(argv[0]).filename().string();
  // --program-dir DIR names the payroll program's folder, as on the command line.
  if (command_line.parser().isSet(program_dir_option)) {
    options.program_folder = command_line.parser().value(program_dir_option).toStdString();
  } else {
    options.program_folder = backup::BackupTool::DefaultProgramFolder(options.executable_name, {});
  }

  // The policy holds for as long as main runs. Once it is in place, an uncaught exception is
  // handed to the crash reporter, and the process waits for uploads up to one second past their
  // deadline before aborting.
  crashreport::ScopedPolicy crash_policy(backup::CrashPolicy(options.executable_name, QT_STRINGIFY(TAVINOR_VERSION)));
  std::set_terminate([] {
    crashreport::Handle(std::current_exception());
    crashreport::WaitForUploads(crashreport::kUploadDeadline + std::chrono::seconds(1));
    std::abort();
  });

  backup::TForm1 window(options);
  window.show();
  // The event loop's exit code becomes the process status.
  return QApplication::exec();
}

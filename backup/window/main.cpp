// tavinorbackup: the backup tool's window over the payroll data.

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <chrono>
#include <exception>
#include <filesystem>

#include "backup/core/folders.h"
#include "backup/core/texts.h"
#include "backup/window/backup_window.h"
#include "platform/crashreport/crash_dispatch.h"
#include "platform/crashreport/crash_reporting_application.h"
#include "platform/random/random_source.h"
#include "platform/ui/message_box.h"

int main(int argc, char* argv[]) {
  using namespace tavinor;
  crashreport::CrashReportingApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tavinorbackup"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(backup::texts::kApplicationTitle));
  QApplication::setDesktopFileName(QStringLiteral("tavinorbackup"));
  // The program speaks Dutch: so do its dialogs and standard buttons.
  QTranslator qt_texts;
  if (qt_texts.load(QStringLiteral("qtbase_nl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }
  random::Randomize();
  ui::InstallMessageBoxHandler();

  backup::ToolOptions options;
  options.executable_name = backup::OwnExecutableName();
  if (options.executable_name.empty()) options.executable_name = std::filesystem::path(argv[0]).filename().string();
  // --program-dir DIR names the payroll program's folder, as on the command line.
  const QStringList arguments = QApplication::arguments();
  const qsizetype program_dir = arguments.indexOf(QStringLiteral("--program-dir"));
  if (program_dir > 0 && program_dir + 1 < arguments.size()) {
    options.program_folder = arguments[program_dir + 1].toStdString();
  } else {
    options.program_folder = backup::BackupTool::DefaultProgramFolder(options.executable_name, {});
  }

  crashreport::ScopedPolicy crash_policy(backup::CrashPolicy(options.executable_name, QT_STRINGIFY(TAVINOR_VERSION)));
  std::set_terminate([] {
    crashreport::Handle(std::current_exception());
    crashreport::WaitForUploads(crashreport::kUploadDeadline + std::chrono::seconds(1));
    std::abort();
  });

  backup::TForm1 window(options);
  window.show();
  return QApplication::exec();
}

/*
 * Builds the window's modal Qt dialogs for the backup commands. Each Ask function makes a dialog
 * on the stack, runs it with exec, and turns an accepted choice into a path or a string, or into
 * std::nullopt otherwise. The save and open dialogs share PrepareBackupDialog, which uses
 * QtNameFilter to turn the core's pipe-separated zip filter into Qt's form, then sets the suffix
 * and the start folder.
 */
#include "backup/window/backup_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>

#include "backup/core/texts.h"

namespace tavinor::backup {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The path is built from the UTF-8 bytes of the Qt string.
std::filesystem::path ToPath(const QString& file) { return std::filesystem::path(file.toStdString()); }

// A file dialog for backups: the zip filter and the default extension.
void PrepareBackupDialog(QFileDialog& dialog, const std::filesystem::path& folder) {
  dialog.setNameFilter(QtNameFilter(texts::kZipFilter));
  dialog.setDefaultSuffix(QStringLiteral("zip"));
  dialog.setDirectory(Q(folder.string()));
}

}  // namespace

QString QtNameFilter(const std::string& filter) {
  const QStringList parts = Q(filter).split(QLatin1Char('|'));
  QStringList filters;
  // The parts come in pairs of a description and its patterns, and an unpaired last part is
  // dropped. For example, "Zip|*.zip;*.ZIP" gives "Zip (*.zip *.ZIP)": the semicolons become the
  // spaces that Qt uses between patterns.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  // Pairs are joined by Qt's ";;" separator, and an input of one part or none gives an empty
  // string.
  return filters.join(QStringLiteral(";;"));
}

std::optional<std::filesystem::path> AskSaveBackup(QWidget* parent, const std::filesystem::path& folder,
                                                   const std::string& proposed_name) {
  QFileDialog dialog(parent, QStringLiteral("Backup maken"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Choosing an existing backup asks nothing, because saving into it extends that archive.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  PrepareBackupDialog(dialog, folder);
  dialog.selectFile(Q(proposed_name));
  // A cancel and an accept with nothing selected both give nothing; otherwise only the first
  // selected file is used.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToPath(dialog.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> AskOpenBackup(QWidget* parent, const std::filesystem::path& folder) {
  QFileDialog dialog(parent, QStringLiteral("Backup terugzetten"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  PrepareBackupDialog(dialog, folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToPath(dialog.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> AskFolder(QWidget* parent, const std::filesystem::path& start) {
  QFileDialog dialog(parent, QStringLiteral("Andere map"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setDirectory(Q(start.string()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToPath(dialog.selectedFiles().constFirst());
}

std::optional<std::string> AskLine(QWidget* parent, const std::string& title, const std::string& prompt,
                                   const std::string& initial) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(Q(title));
  dialog.setLabelText(Q(prompt));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(Q(initial));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

}  // namespace tavinor::backup

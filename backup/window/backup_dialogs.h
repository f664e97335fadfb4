#pragma once
// The window's dialogs for the backup commands: the save and open dialogs for
// backups, the folder dialog and the input box. Each returns nothing when the
// user cancels.

#include <filesystem>
#include <optional>
#include <string>

class QWidget;
class QString;

namespace tavinor::backup {

// "Zip bestanden|*.zip" as a Qt name filter: "Zip bestanden (*.zip)".
QString QtNameFilter(const std::string& filter);

// A new backup file: opened in `folder` with the proposed name, default
// extension "zip", no question when the file exists (the backup is extended).
std::optional<std::filesystem::path> AskSaveBackup(QWidget* parent, const std::filesystem::path& folder,
                                                   const std::string& proposed_name);
// An existing backup file, opened in `folder`.
std::optional<std::filesystem::path> AskOpenBackup(QWidget* parent, const std::filesystem::path& folder);
// A folder, starting at `start`.
std::optional<std::filesystem::path> AskFolder(QWidget* parent, const std::filesystem::path& start);
// A line of text, starting with `initial`.
std::optional<std::string> AskLine(QWidget* parent, const std::string& title, const std::string& prompt,
                                   const std::string& initial);

}  // namespace tavinor::backup

#pragma once
// The list of backups in the backup folder and the colour of each line.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavinor::backup {

// Red: no backup of this kind. Olive: a backup made for another payroll
// program or year. Lime: a backup of this payroll program.
enum class LineColour { Red, Olive, Lime };

// The colour as 0xRRGGBB (red, olive and lime of the classic 16 colours).
unsigned ColourRgb(LineColour colour);
const char* ColourName(LineColour colour);  // "red", "olive", "lime"
// What the colour says, in words: "deze administratie", "ander programma of
// jaar", "geen backup van deze soort".
const char* ColourMeaning(LineColour colour);

// The names of the *.zip files (letter case ignored) directly in the folder,
// each with every ";" removed, sorted by name. Empty when the folder is
// missing or unreadable.
std::vector<std::string> ListBackups(const std::filesystem::path& folder);

// Lime when the archive has entries, holds DATABASE.INI and its comment holds
// the payroll key (as Windows-1252 bytes); olive when only the last fails;
// red otherwise, also when the file cannot be opened or read.
LineColour ColourOfBackup(const std::filesystem::path& archive, const std::string& payroll_key);

// The folder search in the background, at idle priority: each name found is
// handed to `on_found` on the search thread (a window passes it on to its own
// thread), then `on_done` once. Starting again or destroying the search stops
// the one running.
class BackupSearch {
 public:
  BackupSearch() = default;
  ~BackupSearch() { Stop(); }
  BackupSearch(const BackupSearch&) = delete;
  BackupSearch& operator=(const BackupSearch&) = delete;

  void Start(const std::filesystem::path& folder, std::function<void(const std::string&)> on_found,
             std::function<void()> on_done = {});
  void Stop();
  // Waits until the running search has reported everything.
  void Wait();

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tavinor::backup

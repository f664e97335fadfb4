/*
 * Lists the zip archives in a folder and classifies each one by opening it: whether it holds
 * DATABASE.INI and whether its comment contains the payroll key. ListBackups and BackupSearch
 * share SearchFolder. The synchronous list passes a flag that is never set, while the background
 * search polls an atomic flag that Stop sets and then joins. The colour helpers map a LineColour
 * to RGB, an English name and a Dutch meaning, each falling back to red for values outside the
 * enum.
 */
#include "backup/core/backup_list.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

#include "backup/core/errors.h"
#include "backup/core/folders.h"
#include "backup/core/zip_archive.h"
#include "platform/remoting/ansi_text.h"

namespace tavinor::backup {
namespace {

void SearchFolder(const std::filesystem::path& folder, const std::atomic<bool>& stop,
                  const std::function<void(const std::string&)>& on_found) {
  for (const std::filesystem::path& file : PlainFilesMatching(folder, "*.zip")) {
    // The flag is read before each file, so a stop takes effect only after the current on_found
    // call returns.
    if (stop) return;
    std::string name = file.filename().string();
    // "a;b.zip" is reported as "ab.zip". Such a name no longer matches the file it came from.
    name.erase(std::remove(name.begin(), name.end(), ';'), name.end());
    on_found(name);
  }
}

}  // namespace

unsigned ColourRgb(LineColour colour) {
  switch (colour) {
    case LineColour::Red:
      return 0xFF0000;
    case LineColour::Olive:
      return 0x808000;
    case LineColour::Lime:
      return 0x00FF00;
  }
  // Reached only for values outside the enum.
  return 0xFF0000;
}

const char* ColourName(LineColour colour) {
  switch (colour) {
    case LineColour::Red:
      return "red";
    case LineColour::Olive:
      return "olive";
    case LineColour::Lime:
      return "lime";
  }
  return "red";
}

const char* ColourMeaning(LineColour colour) {
  switch (colour) {
    case LineColour::Red:
      return "geen backup van deze soort";
    case LineColour::Olive:
      return "ander programma of jaar";
    case LineColour::Lime:
      return "deze administratie";
  }
  return "geen backup van deze soort";
}

std::vector<std::string> ListBackups(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // A flag that is never set lets the shared loop run to the end.
  const std::atomic<bool> never{false};
  SearchFolder(folder, never, [&names](const std::string& name) { names.push_back(name); });
  return names;
}

LineColour ColourOfBackup(const std::filesystem::path& archive, const std::string& payroll_key) {
  try {
    const ZipReader reader(archive);
    if (reader.entry_count() < 1 || !reader.Find("DATABASE.INI")) return LineColour::Red;
    // WriteBackup stores the comment as Windows-1252 bytes, so the key is converted the same way
    // before searching. Any exception from opening or reading the archive gives red.
    const std::string key = remoting::Utf8ToWindows1252(payroll_key);
    return reader.comment().find(key) != std::string::npos ? LineColour::Lime : LineColour::Olive;
  } catch (const std::exception&) {
    return LineColour::Red;
  }
}

void BackupSearch::Start(const std::filesystem::path& folder,
                         std::function<void(const std::string&)> on_found,
                         std::function<void()> on_done) {
  // Any running search is stopped and joined first, so resetting the flag cannot revive it and at
  // most one thread runs.
  Stop();
  stop_ = false;
  thread_ = std::thread([this, folder, on_found = std::move(on_found), on_done = std::move(on_done)] {
    sched_param idle{};
    // The return value is ignored: if idle priority is refused, the search runs at normal
    // priority.
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    SearchFolder(folder, stop_, on_found);
    // A stopped search never calls on_done.
    if (!stop_ && on_done) on_done();
  });
}

void BackupSearch::Stop() {
  stop_ = true;
  // This blocks until the thread's current on_found call returns.
  if (thread_.joinable()) thread_.join();
}

void BackupSearch::Wait() {
  // The thread is joined without setting the flag, so the search runs to completion.
  if (thread_.joinable()) thread_.join();
}

}  // namespace tavinor::backup

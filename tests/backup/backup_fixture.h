#pragma once
// A fake payroll installation in a temporary folder: the program folder with
// the payroll executable, its data folder, the wage return files and a backup
// folder; a settings file of its own; and an interaction with recorded answers.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/core/backup_tool.h"
#include "platform/ui/message_service.h"

namespace tavinor::backup::testing {

namespace fs = std::filesystem;

// Answers the dialogs from queues (nothing = cancelled) and records what the
// window would show.
class ScriptedInteraction : public Interaction {
 public:
  std::deque<std::optional<fs::path>> save_answers, open_answers, folder_answers;
  std::deque<std::optional<std::string>> text_answers;
  std::vector<std::string> proposed_names, folders_shown, clipboard, asked_titles;
  int list_changes = 0;
  uint64_t last_progress = 0, last_total = 0;

  std::optional<fs::path> ChooseSaveFile(const fs::path&, const std::string& proposed) override {
    proposed_names.push_back(proposed);
    return Pop(save_answers);
  }
  std::optional<fs::path> ChooseOpenFile(const fs::path&) override { return Pop(open_answers); }
  std::optional<fs::path> ChooseFolder(const fs::path&) override { return Pop(folder_answers); }
  std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                     const std::string&) override {
    asked_titles.push_back(title + "|" + prompt);
    return Pop(text_answers);
  }
  bool SetClipboard(const std::string& text) override {
    clipboard.push_back(text);
    return true;
  }
  void ShowFolder(const std::string& text) override { folders_shown.push_back(text); }
  void ListChanged() override { ++list_changes; }
  void Progress(ProgressMeter, uint64_t done, uint64_t total) override {
    last_progress = done;
    last_total = total;
  }
  // Asks for the cancel after this many questions (0: never).
  int cancel_after = 0;
  bool CancelRequested() override { return cancel_after > 0 && --cancel_after == 0; }

 private:
  template <typename T>
  static T Pop(std::deque<T>& queue) {
    if (queue.empty()) return T{};
    T answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

std::string ReadFile(const fs::path& file);
void WriteFile(const fs::path& file, const std::string& bytes);
// Bytes that deflate cannot shrink (fixed seed).
std::string Noise(size_t size, unsigned seed);
// The bytes of a real zip archive holding these entries (each a short text).
std::string ZipBytes(const std::vector<std::string>& entries);
// Runs a command through the shell; its exit status and standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);
std::string Quote(const fs::path& path);
// A moment of the local calendar.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second);
// Sets a file's modification time to `seconds` since the epoch.
void SetTime(const fs::path& file, long seconds);

class BackupFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A tool over the fake installation (running test answers `payroll_running_`).
  BackupTool MakeTool(const std::string& executable = "tavinorbackup");
  // SetUp + Activate, as the window does at start.
  BackupTool ReadyTool(const std::string& executable = "tavinorbackup");

  fs::path root_, program_, data_, backups_, settings_file_;
  bool payroll_running_ = false;
  ScriptedInteraction ui_;
  ui::RecordingHandler messages_;
};

}  // namespace tavinor::backup::testing

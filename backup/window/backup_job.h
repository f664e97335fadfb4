#pragma once
// One backup command run on a worker thread while the window's event loop
// keeps turning. The command asks and tells through the job, which is an
// Interaction: every question goes to the window's thread and waits there for
// the answer (dialogs and message boxes only live on that thread); progress
// goes out as a signal; the cancel request is a flag the window sets.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

#include "backup/core/interaction.h"

namespace tavinor::backup {

class BackupJob : public QObject, public Interaction {
  Q_OBJECT

 public:
  // `window` answers the questions; it lives on the thread that calls Run.
  BackupJob(QObject* window, Interaction& answers);

  // Runs the command on a worker thread and returns when it has ended; the
  // caller's thread runs its event loop meanwhile. What the command throws is
  // thrown again here.
  void Run(const std::function<void(Interaction&)>& command);

  // Asks the running command to stop (it reads CancelRequested).
  void Cancel() { cancel_requested_ = true; }

  ui::Answer Show(const ui::Message& message) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const std::filesystem::path& folder,
                                                      const std::string& proposed_name) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const std::filesystem::path& folder) override;
  std::optional<std::filesystem::path> ChooseFolder(const std::filesystem::path& start) override;
  std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                     const std::string& initial) override;
  bool SetClipboard(const std::string& text) override;
  void ShowFolder(const std::string& text) override;
  void ListChanged() override;
  void Progress(ProgressMeter meter, uint64_t done, uint64_t total) override;
  bool CancelRequested() override;

 signals:
  // Emitted on the worker thread; a queued connection brings it to the window.
  void progress(int meter, quint64 done, quint64 total);
  // The command asked for the first time whether to stop: a transfer runs.
  void cancellable();
  void finished();

 private:
  // Runs `ask` on the window's thread and waits for its result.
  template <typename Ask>
  auto OnWindowThread(Ask ask) -> decltype(ask());

  QObject* window_;
  Interaction& answers_;
  std::atomic<bool> cancel_requested_{false};
  std::atomic<bool> cancellable_told_{false};
};

}  // namespace tavinor::backup

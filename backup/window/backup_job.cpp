/*
 * Runs a command on a worker QThread while the calling thread turns a local QEventLoop, so the
 * window keeps responding. Each question from the command goes through OnWindowThread, a blocking
 * queued call to the real Interaction on the window's thread. Progress and the first
 * CancelRequested only emit signals. Run resets both cancel flags, and it rethrows on the caller
 * an exception that the worker caught.
 */
#include "backup/window/backup_job.h"

#include <QEventLoop>
#include <QThread>
#include <memory>
#include <type_traits>

namespace tavinor::backup {

namespace fs = std::filesystem;

BackupJob::BackupJob(QObject* window, Interaction& answers) : window_(window), answers_(answers) {}

void BackupJob::Run(const std::function<void(Interaction&)>& command) {
  cancel_requested_ = false;
  cancellable_told_ = false;
  std::exception_ptr failure;
  QEventLoop loop;
  // The connection is queued, so quit is posted to the loop's thread and takes effect inside
  // loop.exec, even when finished fires before exec starts.
  connect(this, &BackupJob::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  // The lambda holds command and failure by reference; both outlive it because Run waits for the
  // thread before returning.
  std::unique_ptr<QThread> worker(QThread::create([this, &command, &failure] {
    try {
      command(*this);
    } catch (...) {
      failure = std::current_exception();
    }
    emit finished();
  }));
  worker->start();
  loop.exec();
  // Joining the thread means failure is read only after the worker has written it.
  worker->wait();
  if (failure) std::rethrow_exception(failure);
}

template <typename Ask>
auto BackupJob::OnWindowThread(Ask ask) -> decltype(ask()) {
  using Result = decltype(ask());
  if constexpr (std::is_void_v<Result>) {
    // The worker blocks until the window's thread has run the call. Because of this, the window
    // must not live on the worker's own thread, or the call deadlocks.
    QMetaObject::invokeMethod(window_, ask, Qt::BlockingQueuedConnection);
  } else {
    // Result must be default-constructible; it is filled on the window's thread and read once the
    // blocking call returns.
    Result result{};
    QMetaObject::invokeMethod(window_, [&] { result = ask(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

ui::Answer BackupJob::Show(const ui::Message& message) {
  return OnWindowThread([&] { return answers_.Show(message); });
}

std::optional<fs::path> BackupJob::ChooseSaveFile(const fs::path& folder, const std::string& proposed_name) {
  return OnWindowThread([&] { return answers_.ChooseSaveFile(folder, proposed_name); });
}

std::optional<fs::path> BackupJob::ChooseOpenFile(const fs::path& folder) {
  return OnWindowThread([&] { return answers_.ChooseOpenFile(folder); });
}

std::optional<fs::path> BackupJob::ChooseFolder(const fs::path& start) {
  return OnWindowThread([&] { return answers_.ChooseFolder(start); });
}

std::optional<std::string> BackupJob::AskText(const std::string& title, const std::string& prompt,
                                              const std::string& initial) {
  return OnWindowThread([&] { return answers_.AskText(title, prompt, initial); });
}

bool BackupJob::SetClipboard(const std::string& text) {
  return OnWindowThread([&] { return answers_.SetClipboard(text); });
}

void BackupJob::ShowFolder(const std::string& text) {
  OnWindowThread([&] { answers_.ShowFolder(text); });
}

void BackupJob::ListChanged() {
  OnWindowThread([&] { answers_.ListChanged(); });
}

void BackupJob::Progress(ProgressMeter meter, uint64_t done, uint64_t total) {
  emit progress(static_cast<int>(meter), done, total);
}

bool BackupJob::CancelRequested() {
  // The exchange makes cancellable fire only on the first call after each Run.
  if (!cancellable_told_.exchange(true)) emit cancellable();
  return cancel_requested_;
}

}  // namespace tavinor::backup

#include "platform/crashreport/crash_dispatch.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/ui/message_service.h"

namespace tavinor::crashreport {
namespace {

std::optional<Policy>& Installed() {
  static std::optional<Policy> policy;
  return policy;
}

// The uploads still running. Never destroyed: an upload thread may outlive
// the static objects at the very end of the program.
struct Uploads {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
};

Uploads& RunningUploads() {
  static Uploads* uploads = new Uploads;
  return *uploads;
}

std::shared_future<UploadResult> StartUpload(std::string server_base, UploadFields fields) {
  auto task = std::make_shared<std::packaged_task<UploadResult()>>(
      [server_base = std::move(server_base), fields = std::move(fields)] {
        return Post(server_base, fields, kUploadDeadline);
      });
  std::shared_future<UploadResult> result = task->get_future().share();
  Uploads& uploads = RunningUploads();
  {
    std::lock_guard lock(uploads.mutex);
    ++uploads.running;
  }
  try {
    std::thread([task] {
      (*task)();
      Uploads& all = RunningUploads();
      std::lock_guard lock(all.mutex);
      --all.running;
      all.ended.notify_all();
    }).detach();
  } catch (...) {
    {
      std::lock_guard lock(uploads.mutex);
      --uploads.running;
    }
    (*task)();  // no thread to be had: send it here, within the deadline all the same
  }
  return result;
}

}  // namespace

ScopedPolicy::ScopedPolicy(Policy policy) : previous_(std::exchange(Installed(), std::move(policy))) {}

ScopedPolicy::~ScopedPolicy() {
  WaitForUploads(kUploadDeadline + std::chrono::seconds(1));
  Installed() = std::move(previous_);
}

bool WaitForUploads(std::chrono::milliseconds limit) {
  Uploads& uploads = RunningUploads();
  std::unique_lock lock(uploads.mutex);
  return uploads.ended.wait_for(lock, limit, [&] { return uploads.running == 0; });
}

bool IsSimpleMessageClass(const std::string& exception_class, const std::vector<std::string>& names) {
  const auto colon = exception_class.rfind("::");
  const std::string bare =
      colon == std::string::npos ? exception_class : exception_class.substr(colon + 2);
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return name == bare || name == exception_class; });
}

Handling Handle(const std::exception_ptr& error) {
  Handling handling;
  try {
    const std::optional<Policy>& policy = Installed();
    Report report = FromException(error, policy ? policy->program : "tavinor");
    if (policy && IsSimpleMessageClass(report.exception_class, policy->simple_message_classes)) {
      ui::Show(policy->caption, report.message, ui::Icon::Error);
      handling.simple_message = true;
      return handling;
    }
    // The upload goes first, so it runs while the user reads the report box.
    if (policy && !policy->server_base.empty()) {
      handling.upload =
          StartUpload(policy->server_base, FieldsFor(report, policy->executable_name, policy->file_version));
    }
    handling.file = Write(report);
  } catch (...) {
    // The reporter must never throw itself: what was done so far is returned.
  }
  return handling;
}

}  // namespace tavinor::crashreport

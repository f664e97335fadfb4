#include "platform/crashreport/crash_dispatch.h"

#include <algorithm>
#include <utility>

#include "platform/ui/message_service.h"

namespace tavinor::crashreport {
namespace {

std::optional<Policy>& Installed() {
  static std::optional<Policy> policy;
  return policy;
}

}  // namespace

ScopedPolicy::ScopedPolicy(Policy policy) : previous_(std::exchange(Installed(), std::move(policy))) {}

ScopedPolicy::~ScopedPolicy() { Installed() = std::move(previous_); }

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
    handling.file = Write(report);
    if (policy && !policy->server_base.empty()) {
      handling.upload =
          Post(policy->server_base, FieldsFor(report, policy->executable_name, policy->file_version));
    }
  } catch (...) {
    // The reporter must never throw itself: what was done so far is returned.
  }
  return handling;
}

}  // namespace tavinor::crashreport

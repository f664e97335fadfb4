#pragma once
// What a program does with an exception that reached the top of an event:
// the exception classes it names get a simple message with the exception's
// text only; every other exception gets a report file (as Write does) that is
// also posted to the crash report server.
//
// A program installs its policy at start with a ScopedPolicy; when the guard
// ends, the previous policy (by default: none) is back.

#include <chrono>
#include <exception>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/crashreport/crash_upload.h"

namespace tavinor::crashreport {

struct Policy {
  std::string caption;                              // caption of the simple message
  std::string program;                              // program name in the report
  std::vector<std::string> simple_message_classes;  // class names without namespace
  std::string server_base;      // crash report server; empty: reports are not posted
  std::string executable_name;  // for the "progcode" field
  std::string file_version;     // for the "version" field
};

class ScopedPolicy {
 public:
  explicit ScopedPolicy(Policy policy);
  ~ScopedPolicy();
  ScopedPolicy(const ScopedPolicy&) = delete;
  ScopedPolicy& operator=(const ScopedPolicy&) = delete;

 private:
  std::optional<Policy> previous_;
};

// True when the class, with or without its namespace, is one of the names.
bool IsSimpleMessageClass(const std::string& exception_class,
                          const std::vector<std::string>& names);

// An upload ends, sent or not, within this time.
inline constexpr std::chrono::seconds kUploadDeadline{5};

struct Handling {
  bool simple_message = false;                // only the simple message was shown
  std::optional<std::filesystem::path> file;  // the report file, when written
  // The upload, when one was started. It runs in the background, so a server
  // that does not answer never holds the program up.
  std::optional<std::shared_future<UploadResult>> upload;
};

// Handles the exception by the installed policy. Without a policy it writes
// the report file only (WriteFor with the program name "tavinor"). Never
// throws.
Handling Handle(const std::exception_ptr& error);

// Waits, at most `limit`, until the uploads Handle started have ended.
// Returns true when none is running any more. A ScopedPolicy waits this way
// (up to the upload deadline) when it ends, so a program's exit gives a
// report its chance and is held up by a few seconds at most.
bool WaitForUploads(std::chrono::milliseconds limit);

}  // namespace tavinor::crashreport

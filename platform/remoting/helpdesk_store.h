#pragma once
// A stand-in for the helpdesk's backup service: issues codes for uploads and
// hands stored archives back by code, in memory or in a folder.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/remoting/helpdesk_backup.h"

namespace tavinor::remoting {

class HelpdeskStore : public IHelpdeskBackup {
 public:
  // In memory.
  HelpdeskStore() = default;
  // In a folder, one file "<code>.zip" per upload (created if missing).
  explicit HelpdeskStore(std::filesystem::path folder);

  int32_t Sum(int32_t a, int32_t b) override;  // wraps around like 32-bit addition
  double GetServerTime() override;             // local time from the platform clock
  std::string Send(Bytes data) override;       // a new code of 8 letters and digits
  // The blob of the code; empty when unknown. A code that is not letters and
  // digits raises the service exception "Invalid code".
  Bytes Receive(const std::string& code) override;

  // Places a blob under a code of the test's choosing (what the helpdesk does).
  void Put(const std::string& code, Bytes data);

 private:
  std::optional<std::filesystem::path> folder_;
  std::mutex mutex_;
  std::map<std::string, Bytes> blobs_;
};

}  // namespace tavinor::remoting

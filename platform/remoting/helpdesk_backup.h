#pragma once
// The helpdesk's backup service: interface IHelpdeskBackup of the library
// "HelpdeskBackupLibrary", served as "HelpdeskBackup", and its client proxy.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/remoting/binmessage.h"
#include "platform/remoting/http_channel.h"

namespace tavinor::remoting {

inline constexpr const char* kHelpdeskLibraryName = "HelpdeskBackupLibrary";
inline constexpr const char* kHelpdeskServiceName = "HelpdeskBackup";
inline constexpr const char* kHelpdeskInterfaceId = "{92D84FCE-0FD9-4202-A696-47FCBD443BCE}";

// The service's operations in interface order. Failures throw RemotingError
// (RemoteException for an exception the service raised).
class IHelpdeskBackup {
 public:
  virtual ~IHelpdeskBackup() = default;
  virtual int32_t Sum(int32_t a, int32_t b) = 0;
  // Server wall-clock time as an automation date (days since 1899-12-30).
  virtual double GetServerTime() = 0;
  // Stores the data and returns the code the service issued (8-bit text).
  virtual std::string Send(Bytes data) = 0;
  // The archive stored under the code; empty when the service has none (nil blob).
  virtual Bytes Receive(const std::string& code) = 0;
};

// Talks to the service over one HTTP channel. One random client id per proxy,
// kept for every call. Not thread-safe; one call at a time.
class HelpdeskBackupProxy : public IHelpdeskBackup {
 public:
  explicit HelpdeskBackupProxy(HttpChannel channel);
  HelpdeskBackupProxy(HttpChannel channel, const ClientId& client_id);

  int32_t Sum(int32_t a, int32_t b) override;
  double GetServerTime() override;
  std::string Send(Bytes data) override;
  Bytes Receive(const std::string& code) override;

  // Progress of the transfers of the following calls.
  void set_progress(ProgressCallback progress) { progress_ = std::move(progress); }
  const ClientId& client_id() const { return client_id_; }

 private:
  // Sends the request body (names and parameters) and returns the reply
  // body, with `result_offset` at the result. Throws on transport, protocol
  // and remote errors.
  Bytes Call(const std::string& operation, Bytes request_body, size_t& result_offset);

  HttpChannel channel_;
  ClientId client_id_;
  ProgressCallback progress_;
};

// A fresh random client id (from the platform random source).
ClientId NewClientId();

}  // namespace tavinor::remoting

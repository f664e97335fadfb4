#pragma once
// The helpdesk's backup service: interface IHelpdeskBackup of the library
// "HelpdeskBackupLibrary", served as "HelpdeskBackup", and its client proxy.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/remoting/binmessage.h"
#include "platform/remoting/http_channel.h"
#include "platform/remoting/reply_reader.h"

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
  // Stores the data and returns the code the service issued: 1 to 64
  // printable ASCII characters (anything else is a ProtocolError).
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
  // Receive, with the archive's bytes handed to `write` as they arrive rather
  // than held; returns their count (0 when the service has none).
  uint64_t ReceiveTo(const std::string& code, const BlobWriter& write);

  // Progress of the transfers of the following calls.
  void set_progress(ProgressCallback progress) { progress_ = std::move(progress); }
  // Asked while a transfer runs; true stops it with TransferCancelled.
  void set_cancel(CancelCallback cancel) { cancel_ = std::move(cancel); }
  const ClientId& client_id() const { return client_id_; }

 private:
  // Sends the request body (names and parameters) and reads the reply into
  // `reply`. Throws on transport, protocol and remote errors.
  void Call(Bytes request_body, ReplyReader& reply);
  // A call whose result is small: its bytes.
  Bytes SmallCall(const std::string& operation, Bytes request_body);

  HttpChannel channel_;
  ClientId client_id_;
  ProgressCallback progress_;
  CancelCallback cancel_;
};

// The longest code the service may issue.
inline constexpr size_t kMaxCodeLength = 64;

// A fresh random client id (from the platform random source).
ClientId NewClientId();

}  // namespace tavinor::remoting

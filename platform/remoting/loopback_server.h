#pragma once
// A server of the binary message format on the loopback interface, for tests
// and for trying the backup tool without the helpdesk: accepts POST /BIN,
// dispatches Sum, GetServerTime, Send and Receive of "HelpdeskBackup" to an
// IHelpdeskBackup, and answers exceptions with an exception message and HTTP 500.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "platform/remoting/binmessage.h"
#include "platform/remoting/helpdesk_backup.h"

namespace tavinor::remoting {

struct RawReply {
  int status = 200;
  Bytes body;
};

class LoopbackServer {
 public:
  // Listens on 127.0.0.1:`port` (0 = any free port) and serves on a thread of
  // its own until destroyed. Throws std::runtime_error when it cannot listen.
  explicit LoopbackServer(IHelpdeskBackup& service, uint16_t port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>/BIN"
  std::string url() const;

  // Tests may answer a request with bytes of their own (truncated, corrupt,
  // an exception with status 200); returning nothing serves it normally.
  using Override = std::function<std::optional<RawReply>(const Bytes& request)>;
  void set_override(Override override_reply);

  // Tests of a misbehaving server write the whole answer themselves, HTTP
  // head and body, as slowly or as endlessly as they like: `send` writes
  // bytes and returns false once the client has gone (or the server stops).
  using Sender = std::function<bool(std::span<const uint8_t>)>;
  using RawAnswer = std::function<void(const Bytes& request, const Sender& send)>;
  void set_raw_answer(RawAnswer answer);

  // The last request as received (still compressed if it was), for checks.
  Bytes last_request() const;
  // Largest request body the server reads, and inflates at most.
  void set_max_request(size_t bytes) { max_request_ = bytes; }

 private:
  void Serve();
  void HandleConnection(int socket);
  RawReply Dispatch(const Bytes& request);

  IHelpdeskBackup& service_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> max_request_{kDefaultMaxBody};
  mutable std::mutex mutex_;
  Override override_;
  RawAnswer raw_answer_;
  Bytes last_request_;
  std::thread thread_;
};

// Builds the reply body of an exception message.
Bytes ExceptionReply(const ClientId& client_id, const std::string& class_name,
                     const std::string& text);

}  // namespace tavinor::remoting

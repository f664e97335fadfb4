#pragma once
// One binary message per HTTP POST, through libcurl.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/remoting/binmessage.h"

namespace tavinor::remoting {

enum class Direction { Sending, Receiving };

// Bytes moved so far of `total` (0 while the total is unknown).
using ProgressCallback = std::function<void(Direction, uint64_t total, uint64_t transferred)>;
// Asked now and then while a transfer runs, also while nothing moves; true
// stops the transfer with TransferCancelled.
using CancelCallback = std::function<bool()>;

// The deadlines keep a slow or silent server from holding the caller: each
// one that passes ends the call with a TransportError that names it.
struct ChannelOptions {
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(15)};
  // From the last byte of the request to the end of the answer's headers
  // (interim "100 Continue" answers do not count as an answer).
  std::chrono::milliseconds answer_timeout{std::chrono::seconds(60)};
  // While the request is sent and while the answer's body arrives, at least
  // `min_rate` bytes per second must move in every `rate_window`.
  uint64_t min_rate = 1024;
  std::chrono::milliseconds rate_window{std::chrono::seconds(30)};
  // The whole call, 0 for no limit.
  std::chrono::milliseconds total_timeout{std::chrono::minutes(30)};
  // Replies larger than this are refused, before and after inflating.
  size_t max_reply = kDefaultMaxBody;
  std::string user_agent = "RemObjects SDK";
};

struct HttpReply {
  long status = 0;
  Bytes body;
};

// Takes the answer's body as it arrives, so that no reply needs to be held
// whole. What it throws ends the transfer and leaves Post.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  // Before the first byte of the body: the final status and the declared
  // length (-1 when the server declared none).
  virtual void Begin(long /*status*/, int64_t /*declared_length*/) {}
  virtual void Write(std::span<const uint8_t> bytes) = 0;
};

class HttpChannel {
 public:
  explicit HttpChannel(std::string url, ChannelOptions options = {});

  // POSTs the bytes as application/octet-stream and hands the answer's body
  // to `sink`; returns the final HTTP status. Throws TransportError when the
  // connection fails, a deadline passes or the body exceeds the size cap,
  // TransferCancelled when `cancel` says so, and whatever the sink throws.
  // HTTP error statuses are returned, not thrown: the caller decides whether
  // the body is a message.
  long Post(std::span<const uint8_t> body, ReplySink& sink, const ProgressCallback& progress = {},
            const CancelCallback& cancel = {}) const;
  // The same, with the body collected in memory.
  HttpReply Post(std::span<const uint8_t> body, const ProgressCallback& progress = {}) const;

  const std::string& url() const { return url_; }
  const ChannelOptions& options() const { return options_; }

 private:
  std::string url_;
  ChannelOptions options_;
};

}  // namespace tavinor::remoting

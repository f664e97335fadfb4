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

struct ChannelOptions {
  std::chrono::seconds connect_timeout{15};
  // A transfer is abandoned when fewer than 1 byte per second moved for this long.
  std::chrono::seconds stall_timeout{60};
  // The whole call, 0 for no limit (large backups on slow lines take a while).
  std::chrono::seconds total_timeout{0};
  // Replies larger than this are refused, before and after inflating.
  size_t max_reply = kDefaultMaxBody;
  std::string user_agent = "RemObjects SDK";
};

struct HttpReply {
  long status = 0;
  Bytes body;
};

class HttpChannel {
 public:
  explicit HttpChannel(std::string url, ChannelOptions options = {});

  // POSTs the bytes as application/octet-stream and returns status and body.
  // Throws TransportError when the connection fails or times out, or the
  // reply exceeds the size cap. HTTP error statuses are returned, not thrown:
  // the caller decides whether the body is a message.
  HttpReply Post(std::span<const uint8_t> body, const ProgressCallback& progress = {}) const;

  const std::string& url() const { return url_; }
  const ChannelOptions& options() const { return options_; }

 private:
  std::string url_;
  ChannelOptions options_;
};

}  // namespace tavinor::remoting

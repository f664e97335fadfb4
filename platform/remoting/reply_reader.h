#pragma once
// The reply to one call, read as its bytes arrive: the header is checked, a
// compressed body is inflated piece by piece, and a Binary result is handed on
// as it comes, so that no reply is ever held whole, whatever its size.

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/remoting/binmessage.h"
#include "platform/remoting/http_channel.h"

namespace tavinor::remoting {

// Takes the bytes of a Binary result as they arrive.
using BlobWriter = std::function<void(std::span<const uint8_t>)>;

// Names and small results are kept up to this many bytes; more is a protocol error.
inline constexpr size_t kMaxSmallReply = 64 * 1024;

class ReplyReader : public ReplySink {
 public:
  // The reply must be named `operation` + "Response". With `blob`, its result
  // is a Binary value whose bytes go to `blob`; without, the result is small
  // and kept. The body may not exceed `max_body` bytes, declared or inflated.
  ReplyReader(std::string operation, size_t max_body, BlobWriter blob = {});
  ~ReplyReader() override;
  ReplyReader(const ReplyReader&) = delete;
  ReplyReader& operator=(const ReplyReader&) = delete;

  // Throw ProtocolError (TransportError for an HTTP error without a message,
  // RemoteException for an exception reply) as soon as the bytes show it.
  void Begin(long status, int64_t declared_length) override;
  void Write(std::span<const uint8_t> bytes) override;
  // After the last byte: throws as above for a reply that is cut short.
  void Finish(long status);

  // The bytes after the names (a small result).
  std::span<const uint8_t> result() const;
  // The byte count of a Binary result; nothing when the service sent nil.
  std::optional<uint64_t> blob_length() const { return blob_length_; }

 private:
  void NotAMessage() const;
  void Body(std::span<const uint8_t> bytes);
  void Inflate(std::span<const uint8_t> bytes);
  void Parse();

  std::string operation_;
  size_t max_body_;
  BlobWriter blob_;
  long status_ = 0;

  Bytes header_;  // the first bytes, up to the header's size
  bool compressed_ = false;
  bool exception_ = false;

  Bytes zlib_start_;  // the first two compressed bytes tell zlib from raw deflate
  bool inflating_ = false;
  bool stream_end_ = false;
  z_stream zlib_{};
  Bytes inflated_;  // one piece of inflated body at a time

  uint64_t body_size_ = 0;
  Bytes kept_;          // the body up to and including the names and a small result
  size_t result_at_ = 0;  // where the result starts in kept_ once the names are read
  bool names_read_ = false;
  bool blob_started_ = false;
  bool done_ = false;  // everything expected is in; further bytes are ignored
  std::optional<uint64_t> blob_length_;
  uint64_t blob_left_ = 0;
};

}  // namespace tavinor::remoting

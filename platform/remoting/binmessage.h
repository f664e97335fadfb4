#pragma once
// The remoting pack's binary message ("BinMessage"): a 28-byte header
// ("RO107", flags, type, client id) followed by a body that is zlib-compressed
// when the flag says so. Bodies hold length-prefixed names and values, all
// integers little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavinor::remoting {

using Bytes = std::vector<uint8_t>;

// A GUID in the Windows in-memory byte order, as it travels in the header.
using ClientId = std::array<uint8_t, 16>;

// Parses "{00112233-4455-6677-8899-AABBCCDDEEFF}" (braces optional) into the
// wire order; nothing when the text is not a GUID.
std::optional<ClientId> ParseGuid(std::string_view text);

enum class MessageType : uint8_t { Message = 0x00, Exception = 0x01 };

constexpr size_t kHeaderSize = 28;
// Bodies of this many bytes or more are sent compressed.
constexpr size_t kCompressThreshold = 4096;
// What a reader inflates at most unless told otherwise (backups can be large).
constexpr size_t kDefaultMaxBody = size_t{512} * 1024 * 1024;

struct Message {
  MessageType type = MessageType::Message;
  ClientId client_id{};
  Bytes body;              // uncompressed
  bool compressed = false; // how it travelled (set by Decode)
};

// Header + body, the body compressed (zlib, level 6) when it has at least
// `threshold` bytes; a threshold of 0 never compresses.
Bytes Encode(const Message& message, size_t threshold = kCompressThreshold);

// The request body of an operation: service name and operation name, to which
// the caller appends the parameter values.
class BodyWriter;
BodyWriter RequestBody(std::string_view service, std::string_view operation);

// Checks the header and inflates the body if flagged. Throws ProtocolError on
// a short or foreign header, an unknown type, a corrupt zlib stream, or a body
// that would inflate beyond `max_body` bytes.
Message Decode(std::span<const uint8_t> bytes, size_t max_body = kDefaultMaxBody);
// The same, reusing the buffer for an uncompressed body (no second copy of a
// large reply).
Message Decode(Bytes&& bytes, size_t max_body = kDefaultMaxBody);

// True when the bytes start with the "RO107" signature.
bool HasSignature(std::span<const uint8_t> bytes);

// zlib stream (RFC 1950) of the data at level 6.
Bytes Compress(std::span<const uint8_t> data);
// Inflates a zlib stream, or raw deflate when the zlib header is missing.
// Throws ProtocolError when corrupt, truncated, or larger than `max_size`.
Bytes Inflate(std::span<const uint8_t> data, size_t max_size);

// Appends body values in the wire encoding.
class BodyWriter {
 public:
  BodyWriter& Int32(int32_t value);
  BodyWriter& Double(double value);      // also DateTime
  BodyWriter& AnsiString(std::string_view bytes);  // Int32 byte count + bytes
  BodyWriter& Binary(std::span<const uint8_t> data);  // assigned byte 1, count, bytes
  BodyWriter& NilBinary();                            // assigned byte 0
  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  void Raw(const void* data, size_t size);
  Bytes bytes_;
};

// Reads body values; every read checks the remaining length and throws
// ProtocolError on truncation, a negative length or a bad assigned byte.
class BodyReader {
 public:
  explicit BodyReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int32_t Int32();
  double Double();
  std::string AnsiString();
  std::optional<Bytes> Binary();
  // Reads a Binary value's header only: nothing for nil, else its byte count;
  // the bytes follow at position().
  std::optional<size_t> BinaryLength();
  size_t position() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }

 private:
  std::span<const uint8_t> Take(size_t count);
  size_t Length();
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace tavinor::remoting

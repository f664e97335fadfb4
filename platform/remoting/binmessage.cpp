/*
 * Encode writes the 28-byte header (signature in bytes 0–4, flags in byte 5, type in byte 6,
 * client id in bytes 12–27, the rest zero) and the body, compressed when long enough. Decode
 * checks that header and inflates or copies the body under a size cap. BodyWriter appends values
 * in native order, which the static_assert pins to little-endian. BodyReader reads them back
 * through Take, which checks the remaining length before each read. ParseGuid turns GUID text into
 * the byte order the header carries.
 */
#include "platform/remoting/binmessage.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/remoting/errors.h"

namespace tavinor::remoting {
namespace {

static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

constexpr std::array<uint8_t, 5> kSignature = {'R', 'O', '1', '0', '7'};
constexpr uint8_t kCompressedFlag = 0x01;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<ClientId> ParseGuid(std::string_view text) {
  // Braces are stripped only when both are there; a text with one brace fails the size check
  // below.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  std::array<uint8_t, 16> plain{};
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    // Dashes must stand exactly at these offsets; the hex groups between them have even lengths
    // (8, 4, 4, 4, 12), so text[i + 1] never reaches a dash or the end, and the 32 digits fill all
    // 16 bytes.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    plain[n++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  // The first three groups are stored little-endian.
  ClientId id = plain;
  // Example: "00112233-4455-6677-8899-…" gives 33 22 11 00 55 44 77 66 88 99 …; the last two
  // groups keep their order.
  std::swap(id[0], id[3]);
  std::swap(id[1], id[2]);
  std::swap(id[4], id[5]);
  std::swap(id[6], id[7]);
  return id;
}

bool HasSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= kSignature.size() &&
         std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) == 0;
}

Bytes Compress(std::span<const uint8_t> data) {
  // compressBound gives the worst-case size, so a single compress2 call fits; size then holds the
  // actual length for the resize.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK) {
    throw ProtocolError("compressing the message failed");
  }
  out.resize(size);
  return out;
}

Bytes Inflate(std::span<const uint8_t> data, size_t max_size) {
  // A zlib header is CMF/FLG with the deflate method and a check sum of 31.
  const bool zlib_header = data.size() >= 2 && (data[0] & 0x0F) == 8 &&
                           ((data[0] << 8) | data[1]) % 31 == 0;
  z_stream stream{};
  // Window bits 15 read a zlib stream; -15 read raw deflate without header or check sum.
  if (inflateInit2(&stream, zlib_header ? 15 : -15) != Z_OK) {
    throw ProtocolError("cannot start decompression");
  }
  // Frees the zlib state before throwing, on every failure path after init.
  const auto fail = [&stream](const std::string& why) {
    inflateEnd(&stream);
    throw ProtocolError(why);
  };
  const std::string too_large =
      "compressed message is larger than " + std::to_string(max_size) + " bytes";
  Bytes out;
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  for (;;) {
    if (stream.total_out == out.size()) {
      // One byte beyond the cap is room enough to notice that it was passed.
      if (out.size() > max_size) fail(too_large);
      // Doubles the buffer, at least 64 KiB, never past max_size + 1. With max_size 100000: 65536,
      // then 100001; if that fills without the stream ending, the check above throws.
      out.resize(std::min(std::max<size_t>(out.size() * 2, 64 * 1024), max_size + 1));
    }
    // Pointers are set again each round because the resize may have moved the data.
    stream.next_out = out.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) break;
    // No progress while there is output room means the input ran out before the stream's end. With
    // no room, the loop grows the buffer instead.
    if (status == Z_BUF_ERROR && stream.avail_out > 0) fail("truncated compressed message");
    if (status != Z_OK && status != Z_BUF_ERROR) fail("corrupt compressed message");
  }
  const size_t total = stream.total_out;
  inflateEnd(&stream);
  // Catches a stream that ends exactly in the extra byte.
  if (total > max_size) throw ProtocolError(too_large);
  out.resize(total);
  return out;
}

Bytes Encode(const Message& message, size_t threshold) {
  // With the default threshold, a 4096-byte body is compressed and a 4095-byte one is not.
  const bool compress = threshold > 0 && message.body.size() >= threshold;
  Bytes out(kHeaderSize, 0);
  std::memcpy(out.data(), kSignature.data(), kSignature.size());
  out[5] = compress ? kCompressedFlag : 0;
  out[6] = static_cast<uint8_t>(message.type);
  std::memcpy(out.data() + 12, message.client_id.data(), message.client_id.size());
  if (compress) {
    const Bytes packed = Compress(message.body);
    out.insert(out.end(), packed.begin(), packed.end());
  } else {
    out.insert(out.end(), message.body.begin(), message.body.end());
  }
  return out;
}

Message Decode(std::span<const uint8_t> bytes, size_t max_body) {
  // The type in byte 6 must be one of the two MessageType values.
  if (bytes.size() < kHeaderSize || !HasSignature(bytes)) {
    throw ProtocolError("not a binary remoting message");
  }
  Message message;
  const uint8_t type = bytes[6];
  if (type != static_cast<uint8_t>(MessageType::Message) &&
      type != static_cast<uint8_t>(MessageType::Exception)) {
    throw ProtocolError("unexpected message type " + std::to_string(type));
  }
  message.type = static_cast<MessageType>(type);
  std::memcpy(message.client_id.data(), bytes.data() + 12, message.client_id.size());
  // Only bit 0 of the flags byte is looked at.
  message.compressed = (bytes[5] & kCompressedFlag) != 0;
  const std::span<const uint8_t> body = bytes.subspan(kHeaderSize);
  if (message.compressed) {
    message.body = Inflate(body, max_body);
  } else {
    // Checked before copying, so an oversized body is never copied.
    if (body.size() > max_body) throw ProtocolError("message is too large");
    message.body.assign(body.begin(), body.end());
  }
  return message;
}

Message Decode(Bytes&& bytes, size_t max_body) {
  // Short, foreign or compressed input goes the copying way, which throws or inflates.
  if (bytes.size() < kHeaderSize || !HasSignature(bytes) || (bytes[5] & kCompressedFlag) != 0) {
    return Decode(std::span<const uint8_t>(bytes), max_body);
  }
  // The header alone is decoded for its checks and fields; its empty body passes any cap.
  Message message = Decode(std::span<const uint8_t>(bytes.data(), kHeaderSize), max_body);
  if (bytes.size() - kHeaderSize > max_body) throw ProtocolError("message is too large");
  // The header is erased in place, so the reply's buffer becomes the body without a second copy.
  bytes.erase(bytes.begin(), bytes.begin() + kHeaderSize);
  message.body = std::move(bytes);
  return message;
}

BodyWriter RequestBody(std::string_view service, std::string_view operation) {
  BodyWriter writer;
  // Service name first, then operation name, each as an Int32 count and its bytes.
  writer.AnsiString(service).AnsiString(operation);
  return writer;
}

void BodyWriter::Raw(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

BodyWriter& BodyWriter::Int32(int32_t value) {
  Raw(&value, sizeof value);
  return *this;
}

BodyWriter& BodyWriter::Double(double value) {
  Raw(&value, sizeof value);
  return *this;
}

BodyWriter& BodyWriter::AnsiString(std::string_view bytes) {
  // The count is a signed 32-bit prefix, so a longer text cannot be told.
  if (bytes.size() > INT32_MAX) throw ProtocolError("string too long for a message");
  Int32(static_cast<int32_t>(bytes.size()));
  Raw(bytes.data(), bytes.size());
  return *this;
}

BodyWriter& BodyWriter::Binary(std::span<const uint8_t> data) {
  if (data.size() > INT32_MAX) throw ProtocolError("binary value too long for a message");
  // Marker 1 means assigned, followed by count and bytes; NilBinary writes marker 0 alone.
  bytes_.push_back(1);
  Int32(static_cast<int32_t>(data.size()));
  Raw(data.data(), data.size());
  return *this;
}

BodyWriter& BodyWriter::NilBinary() {
  bytes_.push_back(0);
  return *this;
}

std::span<const uint8_t> BodyReader::Take(size_t count) {
  if (count > remaining()) throw ProtocolError("truncated message");
  // The part points into the reader's bytes, which must outlive it.
  const std::span<const uint8_t> part = bytes_.subspan(pos_, count);
  pos_ += count;
  return part;
}

int32_t BodyReader::Int32() {
  int32_t value = 0;
  // Copied out because pos_ may leave the value unaligned.
  std::memcpy(&value, Take(sizeof value).data(), sizeof value);
  return value;
}

double BodyReader::Double() {
  double value = 0;
  std::memcpy(&value, Take(sizeof value).data(), sizeof value);
  return value;
}

size_t BodyReader::Length() {
  const int32_t length = Int32();
  if (length < 0) throw ProtocolError("negative length in message");
  return static_cast<size_t>(length);
}

std::string BodyReader::AnsiString() {
  const std::span<const uint8_t> part = Take(Length());
  return std::string(part.begin(), part.end());
}

std::optional<size_t> BodyReader::BinaryLength() {
  const uint8_t assigned = Take(1)[0];
  if (assigned == 0) return std::nullopt;
  if (assigned != 1) throw ProtocolError("bad binary marker in message");
  const size_t length = Length();
  // Checked without consuming, so the bytes stay at position() for the caller.
  if (length > remaining()) throw ProtocolError("truncated message");
  return length;
}

std::optional<Bytes> BodyReader::Binary() {
  const std::optional<size_t> length = BinaryLength();
  if (!length) return std::nullopt;
  const std::span<const uint8_t> part = Take(*length);
  return Bytes(part.begin(), part.end());
}

}  // namespace tavinor::remoting

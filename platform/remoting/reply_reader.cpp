/*
 * Parses a remoting reply bit by bit as the HTTP channel writes its bytes. Write assembles the
 * fixed header and checks its signature and type. It then passes the body through Inflate when the
 * compression flag is set, or straight to Body. Body counts every body byte against max_body_ and
 * keeps bytes until Parse has found the two names. After that it either keeps a small result or
 * forwards the Binary value to the BlobWriter. Errors are thrown by whichever call first sees
 * them. Finish then checks that the header, the compressed stream and the expected result are all
 * complete.
 */
#include "platform/remoting/reply_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/remoting/ansi_text.h"
#include "platform/remoting/errors.h"

namespace tavinor::remoting {
namespace {

constexpr std::string_view kSignature = "RO107";
constexpr size_t kInflateChunk = 64 * 1024;

// Reads from the start of a buffer that may still be incomplete: each read
// says whether its bytes are in yet.
class PrefixReader {
 public:
  explicit PrefixReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Byte(uint8_t& value) {
    if (pos_ + 1 > bytes_.size()) return false;
    value = bytes_[pos_++];
    return true;
  }
  bool Int32(int32_t& value) {
    if (pos_ + 4 > bytes_.size()) return false;
    std::memcpy(&value, bytes_.data() + pos_, 4);
    pos_ += 4;
    return true;
  }
  // A length-prefixed string of at most kMaxSmallReply bytes.
  bool String(std::string& value) {
    const size_t start = pos_;
    int32_t length = 0;
    if (!Int32(length)) return false;
    // Both length checks run once the four length bytes are in, so an absurd announced text fails
    // before its bytes are awaited.
    if (length < 0) throw ProtocolError("negative length in message");
    if (static_cast<size_t>(length) > kMaxSmallReply) {
      throw ProtocolError("a text in the reply is " + std::to_string(length) + " bytes long, more than " +
                          std::to_string(kMaxSmallReply));
    }
    if (pos_ + static_cast<size_t>(length) > bytes_.size()) {
      // Rewinds past the length prefix too, so the next attempt rereads it.
      pos_ = start;
      return false;
    }
    value.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), static_cast<size_t>(length));
    pos_ += static_cast<size_t>(length);
    return true;
  }
  size_t position() const { return pos_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace

ReplyReader::ReplyReader(std::string operation, size_t max_body, BlobWriter blob)
    : operation_(std::move(operation)), max_body_(max_body), blob_(std::move(blob)) {}

ReplyReader::~ReplyReader() {
  // inflating_ is set only after inflateInit2 succeeded, so inflateEnd runs only on a started
  // stream.
  if (inflating_) inflateEnd(&zlib_);
}

void ReplyReader::NotAMessage() const {
  // A body that is no message is a transport failure when the status is not 200, and a protocol
  // error when it is 200.
  if (status_ != 200) throw TransportError("the service answered HTTP " + std::to_string(status_));
  throw ProtocolError("the service's reply is not a binary remoting message");
}

// Only the status is kept; the declared length is ignored and the body is counted as it comes.
void ReplyReader::Begin(long status, int64_t /*declared_length*/) { status_ = status; }

void ReplyReader::Write(std::span<const uint8_t> bytes) {
  if (header_.size() < kHeaderSize) {
    // The header may be split across writes, such as 3 bytes and then the rest; this gathers it
    // piece by piece.
    const size_t take = std::min(bytes.size(), kHeaderSize - header_.size());
    header_.insert(header_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    // Compares only the signature bytes that have arrived, so a wrong first byte fails at once.
    const size_t signature = std::min(header_.size(), kSignature.size());
    if (std::memcmp(header_.data(), kSignature.data(), signature) != 0) NotAMessage();
    if (header_.size() < kHeaderSize) return;
    // Byte 6 holds the message type and byte 5 the flags.
    const uint8_t type = header_[6];
    if (type != static_cast<uint8_t>(MessageType::Message) &&
        type != static_cast<uint8_t>(MessageType::Exception)) {
      throw ProtocolError("unexpected message type " + std::to_string(type));
    }
    exception_ = type == static_cast<uint8_t>(MessageType::Exception);
    compressed_ = (header_[5] & 0x01) != 0;
  }
  // Any bytes left after the header go on into the body in the same call.
  if (bytes.empty()) return;
  if (compressed_) {
    Inflate(bytes);
  } else {
    Body(bytes);
  }
}

void ReplyReader::Inflate(std::span<const uint8_t> bytes) {
  if (stream_end_) return;  // bytes after the zlib stream are ignored
  if (!inflating_) {
    // A zlib header is CMF/FLG with the deflate method and a check sum of 31;
    // without one the data is taken as raw deflate.
    const size_t take = std::min(bytes.size(), 2 - zlib_start_.size());
    zlib_start_.insert(zlib_start_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    // The two bytes may come in separate writes.
    if (zlib_start_.size() < 2) return;
    // Example: 0x78 0xDA has low nibble 8, and 0x78DA = 30938 = 31 × 998, so it is zlib. Other
    // starts go to raw deflate (window bits -15).
    const bool zlib_header = (zlib_start_[0] & 0x0F) == 8 && ((zlib_start_[0] << 8) | zlib_start_[1]) % 31 == 0;
    if (inflateInit2(&zlib_, zlib_header ? 15 : -15) != Z_OK) throw ProtocolError("cannot start decompression");
    inflating_ = true;
    inflated_.resize(kInflateChunk);
    const Bytes start = zlib_start_;
    // A nested call inflates the two held bytes first. The rest of this write then goes through
    // the loop below.
    Inflate(start);
    if (stream_end_ || bytes.empty()) return;
  }
  uint8_t* const out = inflated_.data();
  zlib_.next_in = const_cast<Bytef*>(bytes.data());
  zlib_.avail_in = static_cast<uInt>(bytes.size());
  // Loops while input remains or the 64 KiB output piece came back full. Each piece goes to Body,
  // so inflated data is never held whole.
  do {
    zlib_.next_out = out;
    zlib_.avail_out = static_cast<uInt>(inflated_.size());
    const int status = inflate(&zlib_, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      throw ProtocolError("corrupt compressed message");
    }
    const size_t produced = inflated_.size() - zlib_.avail_out;
    if (produced > 0) Body(std::span<const uint8_t>(out, produced));
    if (status == Z_STREAM_END) {
      stream_end_ = true;
      return;
    }
    // Z_BUF_ERROR with no output means zlib cannot progress until the next write.
    if (status == Z_BUF_ERROR && produced == 0) return;  // needs more input
  } while (zlib_.avail_in > 0 || zlib_.avail_out == 0);
}

void ReplyReader::Body(std::span<const uint8_t> bytes) {
  body_size_ += bytes.size();
  // Inflated bytes count too, so a small compressed reply that inflates past max_body_ fails here
  // partway through.
  if (body_size_ > max_body_) {
    throw ProtocolError(std::string(compressed_ ? "the reply inflates to" : "the reply is") +
                        " more than the limit of " + std::to_string(max_body_) + " bytes");
  }
  if (blob_started_) {
    // Bytes beyond the announced blob length are dropped, not forwarded.
    const size_t take = static_cast<size_t>(std::min<uint64_t>(blob_left_, bytes.size()));
    if (take > 0) blob_(bytes.first(take));
    blob_left_ -= take;
    return;
  }
  if (done_) return;
  kept_.insert(kept_.end(), bytes.begin(), bytes.end());
  Parse();
  // A reply still not fully parsed after kMaxSmallReply + 16 kept bytes fails here rather than
  // growing kept_ further.
  if (!blob_started_ && !done_ && kept_.size() > kMaxSmallReply + 16) {
    throw ProtocolError("the reply holds more than the " + std::to_string(kMaxSmallReply) +
                        " bytes expected of it");
  }
}

void ReplyReader::Parse() {
  // Parses kept_ from its start on every call, relying on PrefixReader leaving nothing consumed
  // when bytes are missing.
  PrefixReader reader(kept_);
  std::string first, second;
  if (!reader.String(first) || !reader.String(second)) return;
  if (exception_) {
    done_ = true;
    // The first string is shown cut to 100 characters and the second in full; done_ is set so
    // later bytes are ignored if the exception is caught.
    throw RemoteException(ServerTextForDisplay(first, 100), ServerTextForDisplay(second));
  }
  if (!names_read_) {
    // The first name is the service's; servers are known to vary its spelling.
    if (second != operation_ + "Response") {
      throw ProtocolError("expected " + operation_ + "Response, the service sent \"" +
                          ServerTextForDisplay(second, 100) + "\"");
    }
    names_read_ = true;
  }
  // Without a blob, everything after this position stays in kept_ and result() returns it.
  result_at_ = reader.position();
  if (!blob_) return;  // a small result: kept until the end
  uint8_t assigned = 0;
  int32_t length = 0;
  if (!reader.Byte(assigned)) return;
  // Assigned 0 is nil: blob_length_ stays empty and the reply counts as done.
  if (assigned == 0) {
    done_ = true;
    return;
  }
  if (assigned != 1) throw ProtocolError("bad binary marker in message");
  if (!reader.Int32(length)) return;
  if (length < 0) throw ProtocolError("negative length in message");
  // An announced length above the limit fails before any of its bytes are awaited.
  if (static_cast<uint64_t>(length) > max_body_) {
    throw ProtocolError("the service announces " + std::to_string(length) + " bytes, more than the limit of " +
                        std::to_string(max_body_) + " bytes");
  }
  blob_length_ = static_cast<uint64_t>(length);
  blob_left_ = blob_length_.value();
  blob_started_ = true;
  const std::span<const uint8_t> rest = std::span<const uint8_t>(kept_).subspan(reader.position());
  const size_t take = static_cast<size_t>(std::min<uint64_t>(blob_left_, rest.size()));
  if (take > 0) blob_(rest.first(take));
  blob_left_ -= take;
  // From here on Body forwards bytes directly, and result() is empty.
  kept_ = Bytes();
}

void ReplyReader::Finish(long status) {
  status_ = status;
  if (header_.size() < kSignature.size()) NotAMessage();
  if (header_.size() < kHeaderSize) throw ProtocolError("not a binary remoting message");
  if (compressed_ && !stream_end_) throw ProtocolError("truncated compressed message");
  // With a blob, the reply is complete once nil was read or every announced byte arrived. Without
  // one, the names suffice, because the small result is whatever followed them.
  const bool complete = blob_ ? done_ || (blob_started_ && blob_left_ == 0) : names_read_;
  if (!complete) throw ProtocolError("truncated message");
}

std::span<const uint8_t> ReplyReader::result() const {
  return std::span<const uint8_t>(kept_).subspan(std::min(result_at_, kept_.size()));
}

}  // namespace tavinor::remoting

/*
 * Builds raw answers for the loopback server that play a broken or hostile helpdesk. Each answer
 * is a lambda given the request and a Sender; it writes its own HTTP head and body through that
 * Sender and stops as soon as a send returns false. Helpers assemble pieces of the binary message
 * format: an empty message header from Encode, the service and operation names from BodyWriter,
 * and a blob's assigned byte and Int32 length. Large bodies go out in 64 KiB pieces through Stream
 * or a deflate loop, so no answer is ever built whole in memory. Named maps a command-line name
 * onto one of these answers.
 */
#include "platform/remoting/misbehaving_answers.h"

#include <zlib.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/remoting/helpdesk_backup.h"

namespace tavinor::remoting::misbehaving {
namespace {

using Answer = LoopbackServer::RawAnswer;
using Sender = LoopbackServer::Sender;

// Streamed bodies, deflate buffers and the endless chunks are cut into pieces of this size.
constexpr size_t kChunk = 64 * 1024;

bool SendText(const Sender& send, const std::string& text) {
  return send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Waits, but returns false as soon as the client has gone.
bool PauseWhileThere(const Sender& send, std::chrono::milliseconds duration) {
  // Polls with an empty send every 50 ms. A pause of one second is 20 checks that the client is
  // still there; other durations are rounded up to the next 50 ms.
  for (auto waited = std::chrono::milliseconds(0); waited < duration; waited += std::chrono::milliseconds(50)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!send({})) return false;
  }
  return true;
}

// Content-Length is whatever the caller declares, which need not match what is then sent. Any
// status but 200 reads "Error".
std::string Head(uint64_t content_length, int status = 200) {
  return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
         "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(content_length) +
         "\r\nConnection: close\r\n\r\n";
}

// The second name is what ReplyReader compares with operation + "Response".
Bytes Names(const std::string& operation) {
  return BodyWriter().AnsiString(kHelpdeskServiceName).AnsiString(operation + "Response").Take();
}

Bytes MessageHeader(bool compressed) {
  // Byte 5 carries the flag that ReplyReader reads with mask 0x01 as compressed, so setting it to
  // 1 announces a deflate stream after the header.
  Bytes header = Encode(Message{}, 0);
  if (compressed) header[5] = 1;
  return header;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The message header and the names of an uncompressed reply to `operation`.
Bytes ReplyStart(const std::string& operation) { return Concat({MessageHeader(false), Names(operation)}); }

// Blob header: assigned byte and length.
Bytes BlobStart(int32_t length) {
  // Assigned byte 1 means a value follows; ReplyReader takes 0 as nil.
  Bytes bytes{1};
  const Bytes count = BodyWriter().Int32(length).Take();
  bytes.insert(bytes.end(), count.begin(), count.end());
  return bytes;
}

// Sends `size` bytes made by `fill` (which fills a chunk from an offset).
bool Stream(const Sender& send, uint64_t size, const std::function<void(uint64_t, Bytes&)>& fill) {
  Bytes chunk;
  for (uint64_t offset = 0; offset < size;) {
    // The last piece is cut to what is left: 150 KiB goes out as 64, 64 and 22 KiB.
    chunk.resize(static_cast<size_t>(std::min<uint64_t>(kChunk, size - offset)));
    fill(offset, chunk);
    if (!send(chunk)) return false;
    offset += chunk.size();
  }
  return true;
}

// Waits until the client has gone.
void WaitForClient(const Sender& send) {
  // Each round waits one second; the loop ends only when a poll finds the client gone.
  while (PauseWhileThere(send, std::chrono::seconds(1))) {
  }
}

}  // namespace

Answer Silent() {
  // The request is never answered, and the socket stays open until the client gives up.
  return [](const Bytes&, const Sender& send) { WaitForClient(send); };
}

Answer DripHeaders() {
  return [](const Bytes&, const Sender& send) {
    const std::string head = Head(1000);
    // Sends the head two bytes per second but never completes the blank line that ends it. Once
    // within four bytes of the end, it sends invented header lines forever.
    for (size_t i = 0;; i += 2) {
      const std::string piece = i < head.size() - 4 ? head.substr(i, 2) : "X-Drip: " + std::to_string(i) + "\r\n";
      if (!SendText(send, piece) || !PauseWhileThere(send, std::chrono::seconds(1))) return;
    }
  };
}

Answer EndlessContinue() {
  return [](const Bytes&, const Sender& send) {
    // Each interim answer is complete in itself, so a client that waits for the final answer waits
    // forever.
    while (SendText(send, "HTTP/1.1 100 Continue\r\n\r\n") && PauseWhileThere(send, std::chrono::milliseconds(500))) {
    }
  };
}

Answer DripBody() {
  return [](const Bytes&, const Sender& send) {
    // Head and blob length promise 1 MiB, but only two bytes come each second, so the body would
    // take 524288 seconds, about six days.
    const Bytes start = Concat({ReplyStart("Receive"), BlobStart(1 << 20)});
    if (!SendText(send, Head(start.size() + (1 << 20))) || !send(start)) return;
    // These are the two letters every zip local header starts with.
    const uint8_t two[2] = {'P', 'K'};
    while (send(two) && PauseWhileThere(send, std::chrono::seconds(1))) {
    }
  };
}

Answer EndlessChunks() {
  return [](const Bytes&, const Sender& send) {
    // Chunked transfer gives no total length, so only the client's own limits end the read.
    if (!SendText(send, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n")) {
      return;
    }
    // The first chunk is a complete Receive reply with a 1000-byte blob; every chunk after it is
    // data beyond what the reply announced.
    Bytes first = Concat({ReplyStart("Receive"), BlobStart(1000), Bytes(1000, 'Z')});
    const auto chunk = [&send](const Bytes& bytes) {
      char size[32];
      // Chunk sizes are written in hex, so 65536 bytes goes out as "10000".
      std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
      return SendText(send, size) && send(bytes) && SendText(send, "\r\n");
    };
    if (!chunk(first)) return;
    // No zero-size chunk is ever sent, so the body never ends.
    const Bytes more(kChunk, 0);
    while (chunk(more)) {
    }
  };
}

Answer InflatingTo(uint64_t size) {
  return [size](const Bytes&, const Sender& send) {
    // No Content-Length: the body runs until the connection closes.
    if (!SendText(send, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n") ||
        !send(MessageHeader(true))) {
      return;
    }
    // deflateInit writes a zlib header, which ReplyReader recognises from the first two bytes.
    z_stream stream{};
    deflateInit(&stream, 9);
    // Only the body from the names on is compressed; the message header before it went out plain,
    // with its flag set.
    const Bytes start = Concat({Names("Receive"), BlobStart(1000)});
    const Bytes zeros(kChunk, 0);
    Bytes out(kChunk);
    bool alive = true;
    const auto deflate_some = [&](const uint8_t* data, size_t length, int flush) {
      stream.next_in = const_cast<Bytef*>(data);
      stream.avail_in = static_cast<uInt>(length);
      // A full output buffer means deflate may have more to give, so it loops until a round leaves
      // room. Each piece goes out at once.
      do {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        const size_t produced = out.size() - stream.avail_out;
        if (produced > 0 && !send(std::span<const uint8_t>(out.data(), produced))) alive = false;
      } while (alive && stream.avail_out == 0);
    };
    deflate_some(start.data(), start.size(), Z_NO_FLUSH);
    // For the 1 GiB of Named this feeds 16384 pieces of 64 KiB of zeros, far beyond the 1000 bytes
    // the blob announces.
    for (uint64_t done = 0; alive && done < size; done += zeros.size()) {
      deflate_some(zeros.data(), static_cast<size_t>(std::min<uint64_t>(zeros.size(), size - done)), Z_NO_FLUSH);
    }
    // Finishing the stream makes the compressed data well formed, so only its inflated size is at
    // issue. It is skipped once the client has gone.
    if (alive) deflate_some(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
  };
}

Answer Announcing(int32_t declared) {
  return [declared](const Bytes&, const Sender& send) {
    // Content-Length matches the ten bytes actually sent, so at HTTP level the reply is complete;
    // only the blob length lies. ReplyReader checks that length against its limit as soon as it
    // has read it.
    const Bytes reply = Concat({ReplyStart("Receive"), BlobStart(declared), Bytes(10, 'x')});
    if (SendText(send, Head(reply.size()))) send(reply);
  };
}

Answer Zeros(uint64_t size) {
  return [size](const Bytes&, const Sender& send) {
    // Content-Length counts the start plus `size`, so the reply is consistent and only its size
    // and content are at issue.
    const Bytes start = Concat({ReplyStart("Receive"), BlobStart(static_cast<int32_t>(size))});
    if (!SendText(send, Head(start.size() + size)) || !send(start)) return;
    Stream(send, size, [](uint64_t, Bytes& chunk) { std::fill(chunk.begin(), chunk.end(), 0); });
  };
}

Answer ZipOfZeros(uint64_t size) {
  return [size](const Bytes&, const Sender& send) {
    const std::string name = "nullen.dbf";
    // The CRC is computed first, over the same zero pieces that are streamed later, because the
    // local header that carries it goes out before the data.
    uLong crc = crc32(0, nullptr, 0);
    const Bytes zeros(kChunk, 0);
    for (uint64_t done = 0; done < size; done += zeros.size()) {
      crc = crc32(crc, zeros.data(), static_cast<uInt>(std::min<uint64_t>(zeros.size(), size - done)));
    }
    // u16 and u32 append little-endian integers, as zip fields are.
    const auto u16 = [](Bytes& b, uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); };
    const auto u32 = [&u16](Bytes& b, uint32_t v) { u16(b, v & 0xFFFF), u16(b, v >> 16); };
    const auto size32 = static_cast<uint32_t>(size);
    Bytes local;  // local file header: stored, no data descriptor
    u32(local, 0x04034b50), u16(local, 20), u16(local, 0), u16(local, 0), u16(local, 0), u16(local, 0x21);
    // A stored entry has equal compressed and uncompressed sizes, hence size32 twice.
    u32(local, static_cast<uint32_t>(crc)), u32(local, size32), u32(local, size32);
    u16(local, static_cast<uint32_t>(name.size())), u16(local, 0);
    local.insert(local.end(), name.begin(), name.end());
    Bytes central;
    u32(central, 0x02014b50), u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0);
    u16(central, 0), u16(central, 0x21), u32(central, static_cast<uint32_t>(crc)), u32(central, size32);
    u32(central, size32), u16(central, static_cast<uint32_t>(name.size())), u16(central, 0), u16(central, 0);
    u16(central, 0), u16(central, 0), u32(central, 0), u32(central, 0);
    central.insert(central.end(), name.begin(), name.end());
    Bytes end;
    u32(end, 0x06054b50), u16(end, 0), u16(end, 0), u16(end, 1), u16(end, 1);
    // The central directory's offset is the local header plus the data, since it follows them
    // directly.
    u32(end, static_cast<uint32_t>(central.size())), u32(end, static_cast<uint32_t>(local.size() + size)), u16(end, 0);
    const uint64_t archive = local.size() + size + central.size() + end.size();
    const Bytes start = Concat({ReplyStart("Receive"), BlobStart(static_cast<int32_t>(archive)), local});
    // `start` already holds `local`, so Content-Length takes that out once before adding the whole
    // archive.
    if (!SendText(send, Head(start.size() - local.size() + archive)) || !send(start)) return;
    if (!Stream(send, size, [](uint64_t, Bytes& chunk) { std::fill(chunk.begin(), chunk.end(), 0); })) return;
    // The central directory and the end record follow only if every data piece went out.
    send(central) && send(end);
  };
}

Answer Code(const std::string& code) {
  return [code](const Bytes&, const Sender& send) {
    // The code follows the names as an AnsiString, a small result that ReplyReader keeps.
    const Bytes reply = Concat({ReplyStart("Send"), BodyWriter().AnsiString(code).Take()});
    if (SendText(send, Head(reply.size()))) send(reply);
  };
}

Answer HugeCode(uint64_t size) {
  return [size](const Bytes&, const Sender& send) {
    // Only the Int32 length is written, then `size` bytes of 'A'. The 50 MiB of Named is far above
    // the 64 KiB kept for small results.
    const Bytes start = Concat({ReplyStart("Send"), BodyWriter().Int32(static_cast<int32_t>(size)).Take()});
    if (!SendText(send, Head(start.size() + size)) || !send(start)) return;
    Stream(send, size, [](uint64_t, Bytes& chunk) { std::fill(chunk.begin(), chunk.end(), 'A'); });
  };
}

Answer Exception(const std::string& text) {
  return [text](const Bytes&, const Sender& send) {
    // An empty ClientId and status 500, the same form the loopback server uses for exceptions.
    const Bytes reply = ExceptionReply({}, "EROException", text);
    if (SendText(send, Head(reply.size(), 500))) send(reply);
  };
}

Answer Named(const std::string& name) {
  constexpr uint64_t kMegabyte = 1 << 20;
  // The same escape text goes into both code-escape and exception-escape.
  const std::string escape = "\x1b]52;c;ZWNobyBoYWNrZWQ=\x07\x1b[2J";
  if (name == "silent") return Silent();
  if (name == "drip-headers") return DripHeaders();
  if (name == "continue") return EndlessContinue();
  if (name == "drip") return DripBody();
  if (name == "chunks") return EndlessChunks();
  if (name == "bomb") return InflatingTo(1024 * kMegabyte);
  if (name == "announce") return Announcing(INT32_MAX);
  if (name == "zeros") return Zeros(500 * kMegabyte);
  if (name == "zip") return ZipOfZeros(500 * kMegabyte);
  if (name == "code-empty") return Code("");
  if (name == "code-nul") return Code(std::string("AB\0CD", 5));
  if (name == "code-escape") return Code("AB" + escape);
  if (name == "code-long") return Code(std::string(65, 'A'));
  if (name == "code-huge") return HugeCode(50 * kMegabyte);
  if (name == "exception-escape") return Exception("boom" + escape + "\r\n" + std::string(5000, 'x'));
  // Wraps the given bytes as a complete Receive reply whose blob length matches them; "P" gives a
  // one-byte blob.
  const auto blob = [](const std::string& bytes) -> Answer {
    return [bytes](const Bytes&, const Sender& send) {
      const Bytes reply = Concat({ReplyStart("Receive"), BlobStart(static_cast<int32_t>(bytes.size())),
                                  Bytes(bytes.begin(), bytes.end())});
      if (SendText(send, Head(reply.size()))) send(reply);
    };
  };
  if (name == "text") return blob("Dit is geen backup maar een tekst");
  if (name == "byte") return blob("P");
  // An empty function tells the caller that the name is unknown.
  return {};
}

}  // namespace tavinor::remoting::misbehaving

#include "platform/remoting/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/remoting/errors.h"
#include "platform/values/text.h"

namespace tavinor::remoting {
namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
// A connection that sends nothing for 10 seconds is dropped, so a silent client cannot hold the
// single serving thread indefinitely.
constexpr int kIdleMilliseconds = 10000;

bool SendAll(int socket, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    // With MSG_NOSIGNAL, sending on a closed connection returns an error instead of raising
    // SIGPIPE. Partial sends loop until everything is written.
    const ssize_t n = ::send(socket, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads into `buffer` until it holds `want` bytes; false on close, error or idle timeout.
bool ReadUntil(int socket, std::string& buffer, size_t want) {
  char chunk[64 * 1024];
  while (buffer.size() < want) {
    pollfd pfd{socket, POLLIN, 0};
    // Zero means the idle timeout passed and a negative value means an error; both end the read.
    if (::poll(&pfd, 1, kIdleMilliseconds) <= 0) return false;
    const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
  return true;
}

// False once the client has closed or reset the connection.
bool ClientStillThere(int socket) {
  pollfd pfd{socket, POLLIN | POLLRDHUP, 0};
  // With a 0 timeout poll never waits; no pending event means the connection is still open.
  if (::poll(&pfd, 1, 0) <= 0) return true;
  if ((pfd.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0) return false;
  char byte = 0;
  // A peek that returns 0 means an orderly close. Data still waiting, or EAGAIN (-1), both count
  // as the client being present.
  return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

void WriteReply(int socket, const RawReply& reply) {
  // Only 200 and 500 get their usual reason phrase; any other status is sent with "Error".
  const char* reason = reply.status == 200 ? "OK" : reply.status == 500 ? "Internal Server Error"
                                                                         : "Error";
  const std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason +
                           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  if (SendAll(socket, head.data(), head.size())) {
    // The body is sent only if the whole head went out.
    SendAll(socket, reply.body.data(), reply.body.size());
  }
}

RawReply TextReply(int status, const std::string& text) {
  return RawReply{status, Bytes(text.begin(), text.end())};
}

Bytes ResponseBody(const std::string& operation, const Bytes& result) {
  BodyWriter writer;
  // The reply body starts with the service name and the operation name plus "Response" ("Sum"
  // becomes "SumResponse"), followed by the result bytes.
  writer.AnsiString(kHelpdeskServiceName).AnsiString(operation + "Response");
  Bytes body = writer.Take();
  body.insert(body.end(), result.begin(), result.end());
  return body;
}

}  // namespace

Bytes ExceptionReply(const ClientId& client_id, const std::string& class_name,
                     const std::string& text) {
  Message message;
  message.type = MessageType::Exception;
  message.client_id = client_id;
  BodyWriter writer;
  writer.AnsiString(class_name).AnsiString(text);
  message.body = writer.Take();
  return Encode(message);
}

LoopbackServer::LoopbackServer(IHelpdeskBackup& service, uint16_t port) : service_(service) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("cannot create a socket");
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  // getsockname reads back the bound address, so with port 0 port_ gets the port the system chose.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const std::string why = std::strerror(errno);
    ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  port_ = ntohs(address.sin_port);
  // The thread starts last, after listener_ and port_ are set.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  // Set first: Serve polls in 200 ms steps and sees the flag within one step, and the join then
  // waits for any connection still in progress.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
}

std::string LoopbackServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/BIN";
}

void LoopbackServer::set_override(Override override_reply) {
  std::lock_guard lock(mutex_);
  override_ = std::move(override_reply);
}

void LoopbackServer::set_raw_answer(RawAnswer answer) {
  std::lock_guard lock(mutex_);
  raw_answer_ = std::move(answer);
}

Bytes LoopbackServer::last_request() const {
  std::lock_guard lock(mutex_);
  return last_request_;
}

void LoopbackServer::Serve() {
  while (!stopping_) {
    pollfd pfd{listener_, POLLIN, 0};
    if (::poll(&pfd, 1, 200) <= 0) continue;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    // Connections are handled one after another on this thread; others wait in the listen backlog
    // of 16.
    HandleConnection(socket);
    ::close(socket);
  }
}

void LoopbackServer::HandleConnection(int socket) {
  std::string data;
  size_t header_end = std::string::npos;
  while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
    // Reads at least one more byte per round until the blank line ending the head appears. More
    // than 64 KiB of head, a close, or 10 idle seconds drops the connection without an answer.
    if (data.size() > kMaxHeaderBytes || !ReadUntil(socket, data, data.size() + 1)) return;
  }
  const std::string head = data.substr(0, header_end);
  const size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const size_t space1 = request_line.find(' ');
  const size_t space2 = request_line.find(' ', space1 + 1);
  const std::string method = request_line.substr(0, space1);
  const std::string path = space1 == std::string::npos
                               ? std::string()
                               : request_line.substr(space1 + 1, space2 - space1 - 1);
  // The path is compared ignoring ASCII case, so "/bin" matches too.
  if (method != "POST" || !EqualsIgnoringAsciiCase(path, "/BIN")) {
    WriteReply(socket, TextReply(404, "not found"));
    return;
  }
  bool has_length = false;
  size_t content_length = 0;
  // Walks the header lines after the request line; each line starts 2 bytes past the previous
  // CRLF. For "POST /BIN HTTP/1.1\r\nContent-Length: 5", pos starts at the first CRLF and the line
  // read is "Content-Length: 5".
  for (size_t pos = line_end; pos < head.size();) {
    const size_t next = std::min(head.find("\r\n", pos + 2), head.size());
    const std::string line = head.substr(pos + 2, next - pos - 2);
    if (EqualsIgnoringAsciiCase(std::string_view(line).substr(0, 15), "Content-Length:")) {
      try {
        // stoull skips leading spaces, so " 42" gives 42. A later Content-Length line replaces an
        // earlier one, and an unparsable line clears has_length.
        content_length = std::stoull(line.substr(15));
        has_length = true;
      } catch (const std::exception&) {
        has_length = false;
      }
    }
    pos = next;
  }
  if (!has_length) {
    WriteReply(socket, TextReply(411, "length required"));
    return;
  }
  // The limit is max_request_ plus the message header size.
  if (content_length > max_request_ + kHeaderSize) {
    WriteReply(socket, TextReply(413, "request too large"));
    return;
  }
  const size_t body_start = header_end + 4;
  // Part of the body may already be in data from the header reads; reading continues until data
  // holds body_start + content_length bytes, and anything past that is ignored.
  if (!ReadUntil(socket, data, body_start + content_length)) return;
  const Bytes request(data.begin() + static_cast<std::ptrdiff_t>(body_start),
                      data.begin() + static_cast<std::ptrdiff_t>(body_start + content_length));
  data.clear();
  // Frees the raw buffer, so only the request copy is held while the answer runs.
  data.shrink_to_fit();
  RawAnswer raw_answer;
  {
    std::lock_guard lock(mutex_);
    raw_answer = raw_answer_;
    // Dispatch, which normally records the request, is skipped when a raw answer is set, so the
    // request is recorded here instead.
    if (raw_answer) last_request_ = request;
  }
  if (raw_answer) {
    // The writer returns false once the server is stopping. An empty span only asks whether the
    // client is still connected; any other span is sent, and the result tells whether all of it
    // went out.
    raw_answer(request, [this, socket](std::span<const uint8_t> bytes) {
      if (stopping_) return false;
      return bytes.empty() ? ClientStillThere(socket) : SendAll(socket, bytes.data(), bytes.size());
    });
    return;
  }
  WriteReply(socket, Dispatch(request));
}

RawReply LoopbackServer::Dispatch(const Bytes& request) {
  Override override_reply;
  {
    std::lock_guard lock(mutex_);
    last_request_ = request;
    override_reply = override_;
  }
  if (override_reply) {
    // An override that returns nullopt lets the request fall through to normal dispatch.
    if (std::optional<RawReply> raw = override_reply(request)) return *raw;
  }
  ClientId client_id{};
  // The client id is copied from the raw bytes before Decode, so a request that fails to decode
  // still gets an exception reply with its id when it is at least kHeaderSize long.
  if (request.size() >= kHeaderSize) std::copy_n(request.begin() + 12, 16, client_id.begin());
  try {
    const Message message = Decode(request, max_request_);
    if (message.type != MessageType::Message) throw ProtocolError("a request must be a message");
    BodyReader reader(message.body);
    const std::string service = reader.AnsiString();
    const std::string operation = reader.AnsiString();
    if (service != kHelpdeskServiceName) {
      throw ProtocolError("unknown service \"" + service + "\"");
    }
    BodyWriter result;
    if (operation == "Sum") {
      const int32_t a = reader.Int32();
      const int32_t b = reader.Int32();
      result.Int32(service_.Sum(a, b));
    } else if (operation == "GetServerTime") {
      result.Double(service_.GetServerTime());
    } else if (operation == "Send") {
      std::optional<Bytes> data = reader.Binary();
      // A nil binary reaches the service as empty data.
      result.AnsiString(service_.Send(data ? std::move(*data) : Bytes{}));
    } else if (operation == "Receive") {
      const std::string code = reader.AnsiString();
      Bytes blob = service_.Receive(code);
      // An empty blob, whether the code is unknown or the stored data was empty, is sent as a nil
      // binary.
      if (blob.empty()) {
        result.NilBinary();
      } else {
        result.Binary(std::span<const uint8_t>(blob));
      }
    } else {
      throw ProtocolError("unknown operation \"" + operation + "\"");
    }
    Message reply;
    reply.client_id = client_id;
    reply.body = ResponseBody(operation, result.bytes());
    return RawReply{200, Encode(reply)};
  } catch (const RemoteException& error) {
    // Service exceptions keep their class name. Any other failure, protocol errors included, is
    // sent as EROException with its text. Both get status 500.
    return RawReply{500, ExceptionReply(client_id, error.class_name(), error.what())};
  } catch (const std::exception& error) {
    return RawReply{500, ExceptionReply(client_id, "EROException", error.what())};
  }
}

}  // namespace tavinor::remoting

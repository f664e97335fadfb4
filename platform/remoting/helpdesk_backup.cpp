#include "platform/remoting/helpdesk_backup.h"

#include "platform/random/random_source.h"
#include "platform/remoting/ansi_text.h"
#include "platform/remoting/errors.h"

namespace tavinor::remoting {

ClientId NewClientId() {
  ClientId id{};
  for (uint8_t& byte : id) byte = static_cast<uint8_t>(random::Below(256));
  // Version 4, variant 1, like any random GUID (byte 7 holds the version in
  // the Windows layout, byte 8 the variant).
  id[7] = static_cast<uint8_t>((id[7] & 0x0F) | 0x40);
  id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80);
  return id;
}

HelpdeskBackupProxy::HelpdeskBackupProxy(HttpChannel channel)
    : HelpdeskBackupProxy(std::move(channel), NewClientId()) {}

HelpdeskBackupProxy::HelpdeskBackupProxy(HttpChannel channel, const ClientId& client_id)
    : channel_(std::move(channel)), client_id_(client_id) {}

Bytes HelpdeskBackupProxy::Call(const std::string& operation, Bytes request_body,
                                size_t& result_offset) {
  Bytes wire;
  {
    Message request;
    request.client_id = client_id_;
    request.body = std::move(request_body);
    wire = Encode(request);
  }
  HttpReply reply = channel_.Post(wire, progress_);
  wire = Bytes();
  // An exception may come with any status; only a reply that is no message
  // at all makes the status the error.
  if (!HasSignature(reply.body)) {
    if (reply.status != 200) {
      throw TransportError("the service answered HTTP " + std::to_string(reply.status));
    }
    throw ProtocolError("the service's reply is not a binary remoting message");
  }
  Message response = Decode(std::move(reply.body), channel_.options().max_reply);
  BodyReader reader(response.body);
  if (response.type == MessageType::Exception) {
    std::string class_name = reader.AnsiString();
    std::string text = reader.AnsiString();
    throw RemoteException(LenientToUtf8(class_name), LenientToUtf8(text));
  }
  reader.AnsiString();  // service name; servers are known to vary its spelling
  const std::string message_name = reader.AnsiString();
  if (message_name != operation + "Response") {
    throw ProtocolError("expected " + operation + "Response, the service sent \"" +
                        LenientToUtf8(message_name) + "\"");
  }
  result_offset = reader.position();
  return std::move(response.body);
}

int32_t HelpdeskBackupProxy::Sum(int32_t a, int32_t b) {
  size_t offset = 0;
  const Bytes body = Call("Sum", RequestBody(kHelpdeskServiceName, "Sum").Int32(a).Int32(b).Take(), offset);
  return BodyReader(std::span(body).subspan(offset)).Int32();
}

double HelpdeskBackupProxy::GetServerTime() {
  size_t offset = 0;
  const Bytes body = Call("GetServerTime", RequestBody(kHelpdeskServiceName, "GetServerTime").Take(), offset);
  return BodyReader(std::span(body).subspan(offset)).Double();
}

std::string HelpdeskBackupProxy::Send(Bytes data) {
  BodyWriter request = RequestBody(kHelpdeskServiceName, "Send");
  request.Binary(data);
  // The data is ours now; no second copy of it while we wait.
  data = Bytes();
  size_t offset = 0;
  const Bytes body = Call("Send", request.Take(), offset);
  return BodyReader(std::span(body).subspan(offset)).AnsiString();
}

Bytes HelpdeskBackupProxy::Receive(const std::string& code) {
  size_t offset = 0;
  Bytes body = Call("Receive", RequestBody(kHelpdeskServiceName, "Receive").AnsiString(code).Take(), offset);
  BodyReader reader{std::span<const uint8_t>(body).subspan(offset)};
  const std::optional<size_t> length = reader.BinaryLength();
  if (!length) return {};
  // The blob is cut out of the reply in place rather than copied.
  const size_t start = offset + reader.position();
  body.erase(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(start));
  body.resize(*length);
  return body;
}

}  // namespace tavinor::remoting

/*
 * Implements the client side of the helpdesk backup service. Each operation builds a request body
 * naming the service and the operation, wraps it in a message stamped with the proxy's client id,
 * posts it over the channel and reads the typed result back. Small results go through SmallCall,
 * which copies the reply's result bytes. ReceiveTo instead lets the reply reader pass the blob to
 * a writer as it arrives. Progress and cancel callbacks set on the proxy apply to every later
 * call.
 */
#include "platform/remoting/helpdesk_backup.h"

#include <algorithm>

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
  // Worked example: a drawn byte of 0xFF becomes 0x4F at index 7 and 0xBF at index 8.
  id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80);
  return id;
}

HelpdeskBackupProxy::HelpdeskBackupProxy(HttpChannel channel)
    : HelpdeskBackupProxy(std::move(channel), NewClientId()) {}

HelpdeskBackupProxy::HelpdeskBackupProxy(HttpChannel channel, const ClientId& client_id)
    : channel_(std::move(channel)), client_id_(client_id) {}

void HelpdeskBackupProxy::Call(Bytes request_body, ReplyReader& reply) {
  Bytes wire;
  {
    Message request;
    request.client_id = client_id_;
    request.body = std::move(request_body);
    // The Message lives only in this block, so the request body moved into it is destroyed when
    // the block ends, and only the wire bytes remain during the post.
    wire = Encode(request);
  }
  const long status = channel_.Post(wire, reply, progress_, cancel_);
  // The status reaches the reply reader only after the whole body has passed through it.
  reply.Finish(status);
}

Bytes HelpdeskBackupProxy::SmallCall(const std::string& operation, Bytes request_body) {
  // The reader is limited to the channel's own max_reply.
  ReplyReader reply(operation, channel_.options().max_reply);
  Call(std::move(request_body), reply);
  const std::span<const uint8_t> result = reply.result();
  return Bytes(result.begin(), result.end());
}

int32_t HelpdeskBackupProxy::Sum(int32_t a, int32_t b) {
  const Bytes result = SmallCall("Sum", RequestBody(kHelpdeskServiceName, "Sum").Int32(a).Int32(b).Take());
  return BodyReader(result).Int32();
}

double HelpdeskBackupProxy::GetServerTime() {
  const Bytes result = SmallCall("GetServerTime", RequestBody(kHelpdeskServiceName, "GetServerTime").Take());
  return BodyReader(result).Double();
}

std::string HelpdeskBackupProxy::Send(Bytes data) {
  BodyWriter request = RequestBody(kHelpdeskServiceName, "Send");
  request.Binary(data);
  // The data is ours now; no second copy of it while we wait.
  data = Bytes();
  const Bytes result = SmallCall("Send", request.Take());
  std::string code = BodyReader(result).AnsiString();
  // The code is printed and put on the clipboard: it must be a plain, short text.
  if (code.empty()) throw ProtocolError("the service sent an empty code");
  if (code.size() > kMaxCodeLength) {
    throw ProtocolError("the service sent a code of " + std::to_string(code.size()) + " characters, more than " +
                        std::to_string(kMaxCodeLength));
  }
  // Only 0x20 through 0x7E pass, so tab, newline, NUL and any byte above 0x7E fail. The length
  // check before this keeps the quoted text in the message at most kMaxCodeLength characters.
  if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
    throw ProtocolError("the service sent a code with characters other than printable ASCII: \"" +
                        ServerTextForDisplay(code) + "\"");
  }
  return code;
}

uint64_t HelpdeskBackupProxy::ReceiveTo(const std::string& code, const BlobWriter& write) {
  ReplyReader reply("Receive", channel_.options().max_reply, write);
  Call(RequestBody(kHelpdeskServiceName, "Receive").AnsiString(code).Take(), reply);
  // An absent blob length is reported as 0 bytes.
  return reply.blob_length().value_or(0);
}

Bytes HelpdeskBackupProxy::Receive(const std::string& code) {
  Bytes blob;
  // Appends each chunk as ReceiveTo hands it over, so the whole archive ends up in memory.
  ReceiveTo(code, [&blob](std::span<const uint8_t> bytes) { blob.insert(blob.end(), bytes.begin(), bytes.end()); });
  return blob;
}

}  // namespace tavinor::remoting

#pragma once
// Answers of a helpdesk server that is broken or hostile on purpose, for the
// loopback server's raw answer: slow drips, endless interim answers, endless
// or huge bodies, zlib bombs, absurd lengths, codes and texts that are no
// codes or texts. Each ends once the client has gone.

#include <cstdint>
#include <string>

#include "platform/remoting/loopback_server.h"

namespace tavinor::remoting::misbehaving {

// Reads nothing more and answers nothing.
LoopbackServer::RawAnswer Silent();
// Drips the HTTP head, two bytes a second, without end.
LoopbackServer::RawAnswer DripHeaders();
// "100 Continue" twice a second, without end.
LoopbackServer::RawAnswer EndlessContinue();
// A Receive reply whose archive arrives at two bytes a second.
LoopbackServer::RawAnswer DripBody();
// A Receive reply of a 1000-byte archive followed by chunked data without end.
LoopbackServer::RawAnswer EndlessChunks();
// A compressed Receive reply that announces an archive of 1000 bytes and
// goes on inflating to `size` zero bytes.
LoopbackServer::RawAnswer InflatingTo(uint64_t size);
// A Receive reply that announces an archive of `declared` bytes and sends ten.
LoopbackServer::RawAnswer Announcing(int32_t declared);
// A Receive reply of `size` zero bytes (no archive), streamed.
LoopbackServer::RawAnswer Zeros(uint64_t size);
// A Receive reply holding a real zip archive: one stored entry of `size`
// zero bytes, streamed.
LoopbackServer::RawAnswer ZipOfZeros(uint64_t size);
// A Send reply whose code is these bytes.
LoopbackServer::RawAnswer Code(const std::string& code);
// A Send reply announcing a code of `size` bytes of 'A', streamed.
LoopbackServer::RawAnswer HugeCode(uint64_t size);
// An exception reply with this text (status 500).
LoopbackServer::RawAnswer Exception(const std::string& text);

// The answer of a name for the test server's --misbehave: "silent",
// "drip-headers", "continue", "drip", "chunks", "bomb" (1 GB inflated),
// "announce" (2 GB), "zeros" (500 MB), "zip" (500 MB), "text" (33 bytes),
// "byte", "code-empty", "code-nul", "code-escape", "code-long", "code-huge"
// (50 MB), "exception-escape". Empty when the name is unknown.
LoopbackServer::RawAnswer Named(const std::string& name);

}  // namespace tavinor::remoting::misbehaving

// The helpdesk proxy against the loopback server over real HTTP: the four
// operations, compression both ways, exception replies, and damaged replies.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/random/random_source.h"
#include "platform/remoting/errors.h"
#include "platform/remoting/helpdesk_backup.h"
#include "platform/remoting/helpdesk_store.h"
#include "platform/remoting/loopback_server.h"

namespace tavinor::remoting {
namespace {

// Each test gets a fresh store and a loopback server over it; store_ is declared first, so it is
// built before the server and destroyed after it.
class remoting_Client : public ::testing::Test {
 protected:
  // Each proxy has its own HTTP channel, so options such as reply caps and timeouts apply to that
  // proxy alone.
  HelpdeskBackupProxy Proxy(ChannelOptions options = {}) {
    return HelpdeskBackupProxy(HttpChannel(server_.url(), options));
  }
  // Decodes the raw bytes of the last request the server received, to inspect its header.
  Message LastRequest() { return Decode(server_.last_request()); }

  HelpdeskStore store_;
  LoopbackServer server_{store_};
};

TEST_F(remoting_Client, SumAndServerTime) {
  HelpdeskBackupProxy proxy = Proxy();
  EXPECT_EQ(proxy.Sum(2, 3), 5);
  EXPECT_EQ(proxy.Sum(INT32_MIN, -1), INT32_MAX);  // 32-bit wrap on the service side

  // 2024-03-01 14:30:00 local time, as the service's clock reads it.
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0; tm_isdst = -1 lets mktime settle daylight saving,
  // so the local wall-clock time is what gets fixed.
  tm.tm_year = 124, tm.tm_mon = 2, tm.tm_mday = 1, tm.tm_hour = 14, tm.tm_min = 30, tm.tm_isdst = -1;
  clock::FixedNow fixed(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
  // Days as a double with the time of day as a fraction: 14:30 is 14.5 / 24 of a day; the
  // tolerance absorbs rounding.
  EXPECT_NEAR(proxy.GetServerTime(), 45352.0 + 14.5 / 24.0, 1e-9);
}

TEST_F(remoting_Client, SendThenReceiveAtAndAroundTheCompressionThreshold) {
  HelpdeskBackupProxy proxy = Proxy();
  // A Send body is 31 bytes of names and framing plus the data; a Receive
  // reply body is 42 plus the data.
  for (size_t size : {size_t{0}, size_t{4064}, size_t{4065}, size_t{4054}, size_t{4053},
                      size_t{3} << 20}) {
    SCOPED_TRACE(size);
    Bytes data(size);
    // A deterministic pattern, so each round trip can be compared byte for byte.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>((i * 7919) >> 3);
    const std::string code = proxy.Send(data);
    EXPECT_EQ(code.size(), 8u);
    const Message request = LastRequest();
    // With 31 bytes of framing, 4064 and 4065 give request bodies of 4095 and 4096, and with 42,
    // 4053 and 4054 give reply bodies of 4095 and 4096; the check compares against
    // kCompressThreshold itself.
    EXPECT_EQ(request.compressed, 31 + size >= kCompressThreshold);
    EXPECT_EQ(request.client_id, proxy.client_id());
    EXPECT_EQ(proxy.Receive(code), data);
  }
  EXPECT_TRUE(proxy.Receive("NOSUCHCODE").empty());  // nil blob: nothing stored
}

TEST_F(remoting_Client, ReceiveRepliesCompressFromTheThreshold) {
  HelpdeskBackupProxy proxy = Proxy();
  for (size_t size : {size_t{4053}, size_t{4054}}) {
    SCOPED_TRACE(size);
    // Stores the data under a known code directly, without Send, so the reply body is exactly 42
    // plus the data.
    store_.Put("C" + std::to_string(size), Bytes(size, 0x5A));
    // Ask the service directly for the reply bytes to see the flag.
    HttpChannel channel(server_.url());
    Message request;
    request.body = BodyWriter()
                       .AnsiString(kHelpdeskServiceName)
                       .AnsiString("Receive")
                       .AnsiString("C" + std::to_string(size))
                       .Take();
    // Posting by hand exposes the reply's raw header and its compressed flag, which the proxy does
    // not show.
    const Message reply = Decode(channel.Post(Encode(request)).body);
    EXPECT_EQ(reply.body.size(), 42 + size);
    EXPECT_EQ(reply.compressed, 42 + size >= kCompressThreshold);
    EXPECT_EQ(proxy.Receive("C" + std::to_string(size)), Bytes(size, 0x5A));
  }
}

TEST_F(remoting_Client, ExceptionRepliesWithEitherStatusBecomeRemoteExceptions) {
  HelpdeskBackupProxy proxy = Proxy();
  try {
    // The server answers this code with an exception reply; the override below sends one with
    // status 200, and both must surface as RemoteException carrying class name and message.
    proxy.Receive("../etc");
    FAIL() << "an invalid code must raise";
  } catch (const RemoteException& error) {
    EXPECT_EQ(error.class_name(), "EROException");
    EXPECT_STREQ(error.what(), "Invalid code");
  }
  server_.set_override([](const Bytes&) -> std::optional<RawReply> {
    // The message holds byte E9, which must reach error.what() as the UTF-8 é.
    return RawReply{200, ExceptionReply({}, "EROSessionNotFound", "Sessie onbekend: caf\xE9")};
  });
  try {
    proxy.Sum(1, 1);
    FAIL() << "an exception reply with status 200 must raise";
  } catch (const RemoteException& error) {
    EXPECT_EQ(error.class_name(), "EROSessionNotFound");
    EXPECT_STREQ(error.what(), "Sessie onbekend: café");
  }
}

TEST_F(remoting_Client, DamagedRepliesAreProtocolOrTransportErrors) {
  HelpdeskBackupProxy proxy = Proxy();
  const std::string code = proxy.Send(Bytes(10000, 1));
  Message good;
  good.body = BodyWriter()
                  .AnsiString(kHelpdeskServiceName)
                  .AnsiString("ReceiveResponse")
                  .Binary(Bytes(10000, 1))
                  .Take();
  const Bytes wire = Encode(good);
  // The 10000-byte reply is compressed, so the truncated and corrupted cases below go through
  // inflating.
  ASSERT_EQ(wire[5], 1);

  struct Case {
    const char* name;
    RawReply reply;
    bool transport;
  };
  Bytes corrupt = wire;
  // Flips every byte from offset 40 on, leaving the 28-byte header and the start of the compressed
  // stream intact, so the damage lies inside the stream.
  for (size_t i = 40; i < corrupt.size(); ++i) corrupt[i] ^= 0xA5;
  Message wrong_name = good;
  wrong_name.body = BodyWriter().AnsiString(kHelpdeskServiceName).AnsiString("SendResponse").Take();
  // The 200 replies have wrong bytes and must raise ProtocolError: header-only keeps the
  // compressed flag but no payload, and the wrong-name reply decodes but answers SendResponse to a
  // Receive. The 502 page fails at the HTTP level and must raise TransportError.
  const std::vector<Case> cases = {
      {"truncated compressed reply", {200, Bytes(wire.begin(), wire.end() - 20)}, false},
      {"corrupt zlib stream", {200, corrupt}, false},
      {"header only", {200, Bytes(wire.begin(), wire.begin() + 28)}, false},
      {"shorter than a header", {200, Bytes(wire.begin(), wire.begin() + 10)}, false},
      {"other response name", {200, Encode(wrong_name)}, false},
      {"HTML error page", {502, Bytes{'<', 'h', '1', '>'}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // c is captured by reference; the override is replaced on each pass and used only within that
    // pass's call.
    server_.set_override([&](const Bytes&) -> std::optional<RawReply> { return c.reply; });
    if (c.transport) {
      EXPECT_THROW(proxy.Receive(code), TransportError);
    } else {
      EXPECT_THROW(proxy.Receive(code), ProtocolError);
    }
  }
}

TEST_F(remoting_Client, ReplySizeCapAndTimeoutsStopTheCall) {
  const std::string code = Proxy().Send(Bytes(1 << 20, 7));
  ChannelOptions capped;
  capped.max_reply = 100 * 1024;
  // Compressed this reply is small; the cap still holds after inflating.
  EXPECT_THROW(Proxy(capped).Receive(code), ProtocolError);

  server_.set_override([](const Bytes&) -> std::optional<RawReply> {
    // Sleeps 2.5 seconds before returning nullopt, longer than the 1-second total timeout set
    // below.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    return std::nullopt;
  });
  ChannelOptions quick;
  quick.total_timeout = std::chrono::seconds(1);
  EXPECT_THROW(Proxy(quick).Sum(1, 2), TransportError);
}

TEST(remoting_Channel, NoServerIsATransportError) {
  uint16_t port = 0;
  {
    HelpdeskStore store;
    LoopbackServer server(store);
    port = server.port();
  }
  HelpdeskBackupProxy proxy(HttpChannel("http://127.0.0.1:" + std::to_string(port) + "/BIN"));
  EXPECT_THROW(proxy.Sum(1, 2), TransportError);
}

TEST_F(remoting_Client, ProgressReportsTheUploadAndTheDownload) {
  HelpdeskBackupProxy proxy = Proxy();
  uint64_t sent_total = 0, sent_last = 0, received_last = 0;
  proxy.set_progress([&](Direction direction, uint64_t total, uint64_t transferred) {
    if (direction == Direction::Sending) {
      sent_total = total;
      sent_last = transferred;
    } else {
      received_last = transferred;
    }
  });
  random::FixedSeed seed(7);
  Bytes noise(300000);
  // Random bytes barely shrink under compression, so the framed upload stays larger than the data,
  // which the sent_total check relies on.
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random::Below(256));
  const std::string code = proxy.Send(noise);
  EXPECT_GT(sent_total, noise.size());
  // The last Sending report must equal its total, and the last Receiving report must end above the
  // data size.
  EXPECT_EQ(sent_last, sent_total);
  EXPECT_EQ(proxy.Receive(code), noise);
  EXPECT_GT(received_last, noise.size());
}

}  // namespace
}  // namespace tavinor::remoting

namespace tavinor::remoting {
namespace {

TEST_F(remoting_Client, ServerAnswersUnknownOperationsAndPathsWithErrors) {
  HttpChannel channel(server_.url());
  Message request;
  // Delete is not served: the reply has status 500 and an Exception body naming the operation.
  request.body = RequestBody(kHelpdeskServiceName, "Delete").Take();
  const HttpReply unknown = channel.Post(Encode(request));
  EXPECT_EQ(unknown.status, 500);
  const Message reply = Decode(unknown.body);
  EXPECT_EQ(reply.type, MessageType::Exception);
  BodyReader reader(reply.body);
  EXPECT_EQ(reader.AnsiString(), "EROException");
  EXPECT_EQ(reader.AnsiString(), "unknown operation \"Delete\"");

  request.body = RequestBody("OtherService", "Sum").Int32(1).Int32(2).Take();
  EXPECT_EQ(channel.Post(Encode(request)).status, 500);
  EXPECT_EQ(channel.Post(Bytes{'h', 'i'}).status, 500);  // not a message at all
  // The URL's last four characters become "/bin"; this OtherService request still gets 500, so the
  // path was accepted and only the body refused, while an unknown path gives 404.
  EXPECT_EQ(HttpChannel(server_.url().substr(0, server_.url().size() - 4) + "/bin").Post(Encode(request)).status,
            500);  // the path is compared without regard to case
  EXPECT_EQ(HttpChannel(server_.url() + "X").Post(Encode(request)).status, 404);
}

}  // namespace
}  // namespace tavinor::remoting

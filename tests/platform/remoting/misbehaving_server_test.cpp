// The helpdesk proxy against a server that answers badly on purpose: slow
// drips and silence end at a deadline, huge and endless replies at the size
// limit, codes that are no codes and server texts with control characters are
// refused or cleaned, and the caller can cancel.

#include <gtest/gtest.h>

#include <string>

#include "platform/remoting/errors.h"
#include "platform/remoting/helpdesk_backup.h"
#include "platform/remoting/helpdesk_store.h"
#include "platform/remoting/loopback_server.h"
#include "platform/remoting/misbehaving_answers.h"

namespace tavinor::remoting {
namespace {

using namespace std::chrono_literals;

// A misbehaving answer and what the call says of it.
struct Case {
  const char* name;
  LoopbackServer::RawAnswer answer;
  const char* failure;
};

class remoting_Misbehaving : public ::testing::Test {
 protected:
  // Short deadlines, so that a test ends in a few seconds.
  static ChannelOptions Quick() {
    ChannelOptions options;
    options.answer_timeout = 1s;
    options.rate_window = 1s;
    options.min_rate = 100;
    options.total_timeout = 20s;
    options.max_reply = size_t{8} << 20;
    return options;
  }
  HelpdeskBackupProxy Proxy(ChannelOptions options = Quick()) {
    return HelpdeskBackupProxy(HttpChannel(server_.url(), options));
  }
  // What Receive throws, as "<type>: <text>".
  std::string ReceiveFailure(HelpdeskBackupProxy& proxy) {
    uint64_t written = 0;
    try {
      proxy.ReceiveTo("ABC", [&written](std::span<const uint8_t> bytes) { written += bytes.size(); });
    } catch (const TransportError& error) {
      return std::string("transport: ") + error.what();
    } catch (const ProtocolError& error) {
      return std::string("protocol: ") + error.what();
    } catch (const TransferCancelled& error) {
      return std::string("cancelled: ") + error.what();
    }
    return "received " + std::to_string(written) + " bytes";
  }
  void ExpectReceiveFailures(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      server_.set_raw_answer(c.answer);
      HelpdeskBackupProxy proxy = Proxy();
      EXPECT_EQ(ReceiveFailure(proxy), c.failure);
    }
  }

  HelpdeskStore store_;
  LoopbackServer server_{store_};
};

TEST_F(remoting_Misbehaving, SlowOrSilentServersMeetADeadline) {
  ExpectReceiveFailures({
      {"silent", misbehaving::Silent(), "transport: the service did not answer within 1 seconds"},
      {"headers two bytes a second", misbehaving::DripHeaders(),
       "transport: the service did not answer within 1 seconds"},
      {"endless 100 Continue", misbehaving::EndlessContinue(),
       "transport: the service did not answer within 1 seconds"},
      {"body two bytes a second", misbehaving::DripBody(),
       "transport: the transfer moved fewer than 100 bytes per second for 1 seconds"},
  });
  // The overall deadline holds even for a server that keeps just above the rate.
  server_.set_raw_answer(misbehaving::DripBody());
  ChannelOptions patient = Quick();
  patient.min_rate = 0;
  patient.answer_timeout = 10s;  // the server may still be busy with the last case
  patient.total_timeout = 2500ms;
  HelpdeskBackupProxy proxy = Proxy(patient);
  EXPECT_EQ(ReceiveFailure(proxy), "transport: the transfer took longer than 2.5 seconds");
}

TEST_F(remoting_Misbehaving, TheCallerCancelsATransferThatHangs) {
  server_.set_raw_answer(misbehaving::Silent());
  ChannelOptions patient = Quick();
  patient.answer_timeout = 60s;
  HelpdeskBackupProxy proxy = Proxy(patient);
  int asked = 0;
  proxy.set_cancel([&asked] { return ++asked >= 3; });
  EXPECT_EQ(ReceiveFailure(proxy), "cancelled: the transfer was cancelled");
  EXPECT_EQ(asked, 3);
}

TEST_F(remoting_Misbehaving, HugeAndEndlessRepliesStopAtTheLimit) {
  ExpectReceiveFailures({
      {"zlib bomb of 1 GB announced as 1000 bytes", misbehaving::InflatingTo(uint64_t{1} << 30),
       "protocol: the reply inflates to more than the limit of 8388608 bytes"},
      {"archive announced at 2 GB", misbehaving::Announcing(INT32_MAX),
       "protocol: the service announces 2147483647 bytes, more than the limit of 8388608 bytes"},
      {"archive of 64 MB", misbehaving::Zeros(64 << 20),
       "protocol: the reply of 67108934 bytes is larger than the limit of 8388608 bytes"},
      {"endless chunked data", misbehaving::EndlessChunks(),
       "protocol: the reply is larger than the limit of 8388608 bytes"},
  });
  // Within the limit a streamed archive arrives whole, piece by piece.
  server_.set_raw_answer(misbehaving::ZipOfZeros(4 << 20));
  HelpdeskBackupProxy proxy = Proxy();
  EXPECT_EQ(ReceiveFailure(proxy), "received 4194422 bytes");
}

TEST_F(remoting_Misbehaving, ACodeMustBeShortPrintableText) {
  const std::vector<Case> cases = {  // no failure: accepted
      {"empty", misbehaving::Code(""), "the service sent an empty code"},
      {"with a NUL", misbehaving::Code(std::string("AB\0CD", 5)),
       "the service sent a code with characters other than printable ASCII: \"ABCD\""},
      {"with terminal escapes", misbehaving::Code("AB\x1b]52;c;aGk=\x07\x1b[2J"),
       "the service sent a code with characters other than printable ASCII: \"AB]52;c;aGk=[2J\""},
      {"with a line break", misbehaving::Code("AB\nCD"),
       "the service sent a code with characters other than printable ASCII: \"AB CD\""},
      {"of 65 characters", misbehaving::Code(std::string(65, 'A')),
       "the service sent a code of 65 characters, more than 64"},
      {"of 50 MB", misbehaving::HugeCode(50 << 20),
       "the reply holds more than the 65536 bytes expected of it"},
      {"of 64 characters", misbehaving::Code(std::string(64, 'A')), nullptr},
      {"with spaces and signs", misbehaving::Code("AB 12-~"), nullptr},
  };
  ChannelOptions options = Quick();
  options.max_reply = kDefaultMaxBody;  // the code's own length is refused, not the reply's
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.set_raw_answer(c.answer);
    HelpdeskBackupProxy proxy = Proxy(options);
    if (c.failure == nullptr) {
      EXPECT_NO_THROW(proxy.Send(Bytes{1, 2, 3}));
      continue;
    }
    try {
      proxy.Send(Bytes{1, 2, 3});
      ADD_FAILURE() << "accepted";
    } catch (const ProtocolError& error) {
      EXPECT_STREQ(error.what(), c.failure);
    }
  }
}

TEST_F(remoting_Misbehaving, ServerTextsLoseControlCharactersAndAreCut) {
  server_.set_raw_answer(misbehaving::Exception("boom\x1b[2J\x1b]52;c;aGk=\x07\r\nnext line\x7f\xc2\x9b" +
                                                std::string(5000, 'x')));
  HelpdeskBackupProxy proxy = Proxy();
  try {
    proxy.Sum(1, 2);
    FAIL() << "an exception reply must raise";
  } catch (const RemoteException& error) {
    const std::string text = error.what();
    EXPECT_EQ(text.rfind("boom[2J]52;c;aGk=  next linexxx", 0), 0u) << text;
    EXPECT_EQ(text.size(), 303u);  // 300 characters and "…"
    EXPECT_EQ(text.substr(300), "\u2026");
  }
}

}  // namespace
}  // namespace tavinor::remoting

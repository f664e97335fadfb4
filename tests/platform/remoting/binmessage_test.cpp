// The wire format against the byte-exact examples of the protocol note, and
// the reader's refusals of damaged input.

#include "platform/remoting/binmessage.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/remoting/ansi_text.h"
#include "platform/remoting/errors.h"
#include "platform/values/text.h"

namespace tavinor::remoting {
namespace {

// Reads whitespace-separated hex pairs through std::stoi with base 16, so the byte tables below
// can be written as in the protocol note.
Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 16)));
  return out;
}

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A fixed client id makes the 16 id bytes of every header predictable.
const ClientId kClient = *ParseGuid("{00112233-4455-6677-8899-AABBCCDDEEFF}");
// The 28-byte header of an uncompressed plain message: twelve leading bytes, of which byte 5 is
// the compression flag and byte 6 the message type, then the client id in wire order.
const Bytes kHeader = Hex("52 4F 31 30 37 00 00 00 00 00 00 00 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF");
// Every body starts with the service name as a length-prefixed string: a little-endian 32-bit
// count, here 0E = 14, then the characters.
const Bytes kService = Concat({Hex("0E 00 00 00"), Ascii("HelpdeskBackup")});

TEST(remoting_BinMessage, GuidTravelsInWindowsByteOrder) {
  // The first three groups are byte-swapped and the last eight bytes kept in order: 00112233
  // travels as 33 22 11 00, 4455 as 55 44, 6677 as 77 66.
  EXPECT_EQ(Bytes(kClient.begin(), kClient.end()),
            Hex("33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF"));
  // Refused: a last group one digit short, and a text without braces whose first separator is not
  // a dash.
  EXPECT_FALSE(ParseGuid("{00112233-4455-6677-8899-AABBCCDDEEF}"));
  EXPECT_FALSE(ParseGuid("00112233x4455-6677-8899-AABBCCDDEEFF"));
}

struct Example {
  const char* name;
  MessageType type;
  Bytes body;
  Bytes wire;
};

// The worked examples of the protocol note, written out as bytes.
std::vector<Example> Examples() {
  // The first three examples are written out in full; the rest are built from kHeader and kService
  // so only the bytes after the service name are spelled by hand. The exception example differs
  // from a plain header only at byte 6, which holds 01.
  return {
      {"Sum(2, 3) request", MessageType::Message,
       BodyWriter().AnsiString("HelpdeskBackup").AnsiString("Sum").Int32(2).Int32(3).Take(),
       Hex("52 4F 31 30 37 00 00 00 00 00 00 00 33 22 11 00 "
           "55 44 77 66 88 99 AA BB CC DD EE FF 0E 00 00 00 "
           "48 65 6C 70 64 65 73 6B 42 61 63 6B 75 70 03 00 "
           "00 00 53 75 6D 02 00 00 00 03 00 00 00")},
      {"Sum response 5", MessageType::Message,
       BodyWriter().AnsiString("HelpdeskBackup").AnsiString("SumResponse").Int32(5).Take(),
       Hex("52 4F 31 30 37 00 00 00 00 00 00 00 33 22 11 00 "
           "55 44 77 66 88 99 AA BB CC DD EE FF 0E 00 00 00 "
           "48 65 6C 70 64 65 73 6B 42 61 63 6B 75 70 0B 00 "
           "00 00 53 75 6D 52 65 73 70 6F 6E 73 65 05 00 00 00")},
      {"exception", MessageType::Exception,
       BodyWriter().AnsiString("EROException").AnsiString("Invalid code").Take(),
       Hex("52 4F 31 30 37 00 01 00 00 00 00 00 33 22 11 00 "
           "55 44 77 66 88 99 AA BB CC DD EE FF 0C 00 00 00 "
           "45 52 4F 45 78 63 65 70 74 69 6F 6E 0C 00 00 00 "
           "49 6E 76 61 6C 69 64 20 63 6F 64 65")},
      {"GetServerTime request", MessageType::Message,
       BodyWriter().AnsiString("HelpdeskBackup").AnsiString("GetServerTime").Take(),
       Concat({kHeader, kService, Hex("0D 00 00 00"), Ascii("GetServerTime")})},
      {"GetServerTime response 2024-03-01 14:30", MessageType::Message,
       BodyWriter()
           .AnsiString("HelpdeskBackup")
           .AnsiString("GetServerTimeResponse")
           .Double(45352.0 + 14.5 / 24.0)
           .Take(),
       Concat({kHeader, kService, Hex("15 00 00 00"), Ascii("GetServerTimeResponse"),
               Hex("55 55 55 55 13 25 E6 40")})},
      {"Send request DE AD BE", MessageType::Message,
       BodyWriter()
           .AnsiString("HelpdeskBackup")
           .AnsiString("Send")
           .Binary(Hex("DE AD BE"))
           .Take(),
       Concat({kHeader, kService, Hex("04 00 00 00"), Ascii("Send"), Hex("01 03 00 00 00 DE AD BE")})},
      {"Send response ABC123", MessageType::Message,
       BodyWriter().AnsiString("HelpdeskBackup").AnsiString("SendResponse").AnsiString("ABC123").Take(),
       Concat({kHeader, kService, Hex("0C 00 00 00"), Ascii("SendResponse"), Hex("06 00 00 00"),
               Ascii("ABC123")})},
      {"Receive request ABC123", MessageType::Message,
       BodyWriter().AnsiString("HelpdeskBackup").AnsiString("Receive").AnsiString("ABC123").Take(),
       Concat({kHeader, kService, Hex("07 00 00 00"), Ascii("Receive"), Hex("06 00 00 00"),
               Ascii("ABC123")})},
      {"Receive response nil", MessageType::Message,
       BodyWriter()
           .AnsiString("HelpdeskBackup")
           .AnsiString("ReceiveResponse")
           .NilBinary()
           .Take(),
       Concat({kHeader, kService, Hex("0F 00 00 00"), Ascii("ReceiveResponse"), Hex("00")})},
      {"Receive response 01 02", MessageType::Message,
       BodyWriter()
           .AnsiString("HelpdeskBackup")
           .AnsiString("ReceiveResponse")
           .Binary(Hex("01 02"))
           .Take(),
       Concat({kHeader, kService, Hex("0F 00 00 00"), Ascii("ReceiveResponse"),
               Hex("01 02 00 00 00 01 02")})},
  };
}

TEST(remoting_BinMessage, WorkedExamplesEncodeAndDecodeByteForByte) {
  for (const Example& example : Examples()) {
    SCOPED_TRACE(example.name);
    Message message;
    message.type = example.type;
    message.client_id = kClient;
    message.body = example.body;
    // Both directions are checked: encoding must give the note's bytes, and decoding them must
    // give back type, client id, body and an unset compressed flag, as these small bodies travel
    // uncompressed.
    EXPECT_EQ(Encode(message), example.wire);
    const Message decoded = Decode(example.wire);
    EXPECT_EQ(decoded.type, example.type);
    EXPECT_EQ(decoded.client_id, kClient);
    EXPECT_FALSE(decoded.compressed);
    EXPECT_EQ(decoded.body, example.body);
  }
}

TEST(remoting_BinMessage, ValuesReadBackAsWritten) {
  // Values follow one another with no gaps: three Int32 take bytes 0 to 11 and each Double eight,
  // so 1.0 sits at 20 to 27 and 45306.5 at 28 to 35, each a little-endian IEEE double.
  const Bytes body = BodyWriter()
                         .Int32(INT32_MIN)
                         .Int32(-1)
                         .Int32(INT32_MAX)
                         .Double(0.0)
                         .Double(1.0)
                         .Double(45306.5)
                         .AnsiString("")
                         .Binary(Bytes{})
                         .NilBinary()
                         .Take();
  // The note's DateTime bytes for 1899-12-31 and 2024-01-15 12:00.
  EXPECT_EQ(Bytes(body.begin() + 20, body.begin() + 28), Hex("00 00 00 00 00 00 F0 3F"));
  EXPECT_EQ(Bytes(body.begin() + 28, body.begin() + 36), Hex("00 00 00 00 50 1F E6 40"));
  BodyReader reader(body);
  EXPECT_EQ(reader.Int32(), INT32_MIN);
  EXPECT_EQ(reader.Int32(), -1);
  EXPECT_EQ(reader.Int32(), INT32_MAX);
  EXPECT_EQ(reader.Double(), 0.0);
  EXPECT_EQ(reader.Double(), 1.0);
  EXPECT_EQ(reader.Double(), 45306.5);
  EXPECT_EQ(reader.AnsiString(), "");
  const std::optional<Bytes> empty = reader.Binary();
  ASSERT_TRUE(empty.has_value());  // present but empty differs from nil
  EXPECT_TRUE(empty->empty());
  // NilBinary is one 00 byte and reads back as no value; after it the body is used up exactly.
  EXPECT_FALSE(reader.Binary().has_value());
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(remoting_BinMessage, DamagedBodiesAreRefused) {
  struct Case {
    const char* name;
    Bytes body;
    int read;  // 0 = Int32, 1 = AnsiString, 2 = Binary
  };
  // FF FF FF FF reads as a length of -1; a Binary marker other than 00 or 01 is refused; 01 10 00
  // 00 00 claims 16 bytes where one follows; 01 00 has no room for the 4-byte count.
  const std::vector<Case> cases = {
      {"short integer", Hex("01 02 03"), 0},
      {"string longer than the body", Hex("05 00 00 00 41 42"), 1},
      {"negative string length", Hex("FF FF FF FF"), 1},
      {"binary marker 2", Hex("02 00 00 00 00"), 2},
      {"binary count beyond the end", Hex("01 10 00 00 00 01"), 2},
      {"binary without a count", Hex("01 00"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyReader reader(c.body);
    if (c.read == 0) {
      EXPECT_THROW(reader.Int32(), ProtocolError);
    } else if (c.read == 1) {
      EXPECT_THROW(reader.AnsiString(), ProtocolError);
    } else {
      EXPECT_THROW(reader.Binary(), ProtocolError);
    }
  }
}

TEST(remoting_BinMessage, HeadersThatAreNotOursAreRefused) {
  // The header cut one byte short of 28, a different fifth signature byte, and type byte 2 must
  // each throw rather than decode.
  Bytes wire = Examples()[0].wire;
  EXPECT_THROW(Decode(Bytes(wire.begin(), wire.begin() + 27)), ProtocolError);
  Bytes foreign = wire;
  foreign[4] = '6';  // "RO106"
  EXPECT_THROW(Decode(foreign), ProtocolError);
  Bytes event = wire;
  event[6] = 0x02;  // events are not part of this service
  EXPECT_THROW(Decode(event), ProtocolError);
}

TEST(remoting_BinMessage, CompressesFromTheThresholdOnAndAlwaysHonoursTheFlag) {
  // The note's compressed example: Send with 5000 zero bytes, body 5031 bytes.
  Message send;
  send.client_id = kClient;
  send.body =
      BodyWriter().AnsiString("HelpdeskBackup").AnsiString("Send").Binary(Bytes(5000, 0)).Take();
  // 18 bytes for the service name, 8 for "Send", and 1 marker + 4 count + 5000 data for the blob:
  // 18 + 8 + 5005 = 5031.
  ASSERT_EQ(send.body.size(), 5031u);
  const Bytes wire = Encode(send);
  // Byte 5 becomes 1 and the body after the 28-byte header starts with the zlib header 78 9C; 5000
  // zeros deflate to well under 120 bytes.
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 30),
            Concat({Hex("52 4F 31 30 37 01 00 00 00 00 00 00"), Hex("33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF"),
                    Hex("78 9C")}));
  EXPECT_LT(wire.size(), 120u);
  const Message back = Decode(wire);
  EXPECT_TRUE(back.compressed);
  EXPECT_EQ(back.body, send.body);

  // Bodies one below, at and one above the threshold: the flag turns on at the threshold itself,
  // and decoding must restore the body each time.
  for (size_t size : {kCompressThreshold - 1, kCompressThreshold, kCompressThreshold + 1}) {
    SCOPED_TRACE(size);
    Message m;
    m.body = Bytes(size, 'x');
    const Bytes encoded = Encode(m);
    EXPECT_EQ(encoded[5], size >= kCompressThreshold ? 1 : 0);
    EXPECT_EQ(Decode(encoded).body, m.body);
  }
}

TEST(remoting_BinMessage, InflatingStopsAtTheCapAndOnDamage) {
  const Bytes big(1 << 20, 'a');
  // Inflate's second argument is the most bytes it may produce: the exact original size succeeds
  // and one less throws; a stream cut 10 bytes short, two flipped middle bytes, and a header
  // followed by junk all throw too.
  const Bytes packed = Compress(big);
  EXPECT_EQ(Inflate(packed, big.size()), big);
  EXPECT_THROW(Inflate(packed, big.size() - 1), ProtocolError);
  EXPECT_THROW(Inflate(Bytes(packed.begin(), packed.end() - 10), big.size()), ProtocolError);
  Bytes corrupt = packed;
  corrupt[packed.size() / 2] ^= 0xFF;
  corrupt[packed.size() / 2 + 1] ^= 0x55;
  EXPECT_THROW(Inflate(corrupt, big.size()), ProtocolError);
  EXPECT_THROW(Inflate(Hex("78 9C FF FF FF"), 100), ProtocolError);
  // Raw deflate without the zlib wrapper is accepted too.
  EXPECT_EQ(Inflate(Bytes(packed.begin() + 2, packed.end() - 4), big.size()), big);
}

TEST(remoting_AnsiText, Windows1252BothWays) {
  EXPECT_EQ(Utf8ToWindows1252("geïnstalleerd €5"), "ge\xEFnstalleerd \x80" "5");
  EXPECT_EQ(Windows1252ToUtf8("ge\xEFnstalleerd \x80" "5"), "geïnstalleerd €5");
  EXPECT_EQ(Utf8ToWindows1252("日本"), "??");
  // Text that is not valid UTF-8 is read as Windows-1252, so E9 becomes é; valid UTF-8 passes
  // unchanged.
  EXPECT_EQ(LenientToUtf8("caf\xE9"), "café");
  EXPECT_EQ(LenientToUtf8("café"), "café");
}

}  // namespace
}  // namespace tavinor::remoting

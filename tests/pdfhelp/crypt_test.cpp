// MD5 and RC4 known answers, the security handler's values against qpdf's,
// and the per-object and per-file encryption round trips.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pdfhelp/crypt/md5.h"
#include "pdfhelp/crypt/rc4.h"
#include "pdfhelp/scrivel.h"
#include "tests/pdfhelp/test_support.h"

namespace tavinor::pdfhelp::testing {
namespace {

// Reads two digits at a time. A trailing odd digit is dropped because i + 1 must stay below the
// length, and a non-hex pair makes std::stoi throw.
Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Writes each byte as two lowercase digits, high half first: 0xA5 gives "a5".
std::string ToHex(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 15];
  }
  return hex;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(Md5, Rfc1321TestSuite) {
  // RFC 1321, appendix A.5.
  const struct {
    std::string message, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto digest = Md5::Of(AsBytes(c.message));
    EXPECT_EQ(ToHex(digest.data(), digest.size()), c.digest);
  }
}

TEST(Md5, PiecesGiveTheSameDigestAsTheWhole) {
  Bytes data(1000);
  // The pattern varies from byte to byte, so a misplaced or repeated piece would change the
  // digest.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  Md5 md5;
  // Piece sizes run 1, 4, 13, 40, 24, 73, 26 and on, always between 1 and 97, so pieces straddle
  // the 64-byte block edges at many offsets. The last piece is cut to what remains.
  for (size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 3 % 97 + 1) {
    md5.Update(std::span<const uint8_t>(data).subspan(at, std::min(piece, data.size() - at)));
  }
  EXPECT_EQ(md5.Finish(), Md5::Of(data));
}

TEST(Rc4, Rfc6229FortyBitKeys) {
  std::ifstream vectors(DataPath("rc4_rfc6229.txt"));
  ASSERT_TRUE(vectors) << "tests/data/pdfhelp/rc4_rfc6229.txt is missing";
  std::string line;
  Bytes keystream;
  int checked = 0;
  while (std::getline(vectors, line)) {
    // Blank lines and lines starting with # are skipped.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first, second;
    fields >> first >> second;
    // A key line starts a new keystream. Each line after it gives an offset and the 16 bytes
    // expected there.
    if (first == "key") {
      // The keystream is the encryption of zeros; made in odd-sized blocks
      // to check that the stream continues across calls.
      keystream.assign(4112, 0);
      Rc4 cipher(FromHex(second));
      // 4112 bytes covers a 16-byte read at offsets up to 4096. Steps of 1000 give blocks of 1000,
      // 1000, 1000, 1000 and 112.
      for (size_t at = 0; at < keystream.size(); at += 1000) {
        cipher.Process(std::span<uint8_t>(keystream).subspan(at, std::min<size_t>(1000, keystream.size() - at)));
      }
      continue;
    }
    const auto offset = static_cast<size_t>(std::stoul(first));
    SCOPED_TRACE(line);
    EXPECT_EQ(ToHex(keystream.data() + offset, 16), second);
    ++checked;
  }
  // The count catches a file that parses but holds fewer vectors.
  EXPECT_EQ(checked, 36);
}

// One data line: the user and owner passwords, the permission value, the file id, the expected
// 32-byte O and U values, and the 5-byte key.
struct SecurityCase {
  std::string user, owner;
  int permissions;
  Bytes id, owner32, user32, key;
};

// Fields are split on '|'. A line without exactly seven fields is skipped silently, and an
// unopened file yields no cases.
std::vector<SecurityCase> ReadSecurityCases() {
  std::ifstream in(DataPath("standard_security.txt"));
  std::vector<SecurityCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '|')) f.push_back(field);
    if (f.size() != 7) continue;
    cases.push_back({f[0], f[1], std::stoi(f[2]), FromHex(f[3]), FromHex(f[4]), FromHex(f[5]), FromHex(f[6])});
  }
  return cases;
}

TEST(StandardSecurity, ValuesMatchQpdf) {
  const auto cases = ReadSecurityCases();
  // Exactly four cases are required, so a missing or damaged data file fails here instead of
  // passing with nothing checked.
  ASSERT_EQ(cases.size(), 4u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + " / " + c.owner);
    unsigned char o[32], u[32], key[5];
    // computeKeys fills 32 bytes each of O and U and 5 of the key, and 0 is taken as success.
    ASSERT_EQ(computeKeys(c.owner.c_str(), c.user.c_str(), c.permissions, c.id.data(), o, u, key), 0);
    EXPECT_EQ(Bytes(o, o + 32), c.owner32);
    EXPECT_EQ(Bytes(u, u + 32), c.user32);
    EXPECT_EQ(Bytes(key, key + 5), c.key);
  }
}

TEST(StandardSecurity, EmptyOwnerPasswordGivesAnUnknownOwnerSecret) {
  // The inputs are fixed and the same for both calls, so any difference between the two runs comes
  // from inside computeKeys.
  const Bytes id(16, 0x42);
  unsigned char o1[32], u1[32], k1[5], o2[32], u2[32], k2[5];
  ASSERT_EQ(computeKeys("", "lezen", -4, id.data(), o1, u1, k1), 0);
  ASSERT_EQ(computeKeys("", "lezen", -4, id.data(), o2, u2, k2), 0);
  EXPECT_NE(Bytes(o1, o1 + 32), Bytes(o2, o2 + 32)) << "the owner secret is drawn afresh";
  // The user password still opens the document: the key follows from O.
  Md5 md5;
  // "lezen" is 5 bytes, so the first 27 pad bytes bring it to 32.
  Bytes padded = AsBytes("lezen");
  const Bytes padding = FromHex("28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a");
  padded.insert(padded.end(), padding.begin(), padding.begin() + 27);
  md5.Update(padded);
  md5.Update(std::span<const uint8_t>(o1, 32));
  const Bytes p = {0xFC, 0xFF, 0xFF, 0xFF};  // -4, least significant byte first
  md5.Update(p);
  md5.Update(id);
  // The expected key is the first five bytes of the digest over the padded password, O, the
  // permission bytes and the id, fed in that order.
  const auto digest = md5.Finish();
  EXPECT_EQ(Bytes(k1, k1 + 5), Bytes(digest.begin(), digest.begin() + 5));
}

TEST(StandardSecurity, ContentRoundTripAndObjectNumberBytes) {
  const unsigned char key[5] = {1, 2, 3, 4, 5};
  const Bytes original = AsBytes("BT /F1 12 Tf (Nettoloon) Tj ET");
  Bytes data = original;
  ASSERT_EQ(encryptPDFContent(data.data(), static_cast<int>(data.size()), 7, 0, key), 0);
  EXPECT_NE(data, original);
  // A second identical call restores the data, because the cipher XORs a keystream that depends
  // only on the key, object and generation.
  ASSERT_EQ(encryptPDFContent(data.data(), static_cast<int>(data.size()), 7, 0, key), 0);
  EXPECT_EQ(data, original);

  const auto encrypted = [&](int object, int generation) {
    Bytes d = original;
    encryptPDFContent(d.data(), static_cast<int>(d.size()), object, generation, key);
    return d;
  };
  EXPECT_EQ(encrypted(0x1000005, 0), encrypted(5, 0)) << "only three bytes of the object number";
  EXPECT_EQ(encrypted(5, 0x10002), encrypted(5, 2)) << "only two bytes of the generation";
  EXPECT_NE(encrypted(5, 0), encrypted(6, 0));
  EXPECT_NE(encrypted(5, 0), encrypted(5, 1));
  // A null buffer of length zero is accepted and returns 0.
  EXPECT_EQ(encryptPDFContent(nullptr, 0, 1, 0, key), 0);
}

TEST(StandardSecurity, FileIsEncryptedAfterTheStreamLine) {
  const unsigned char key[5] = {9, 8, 7, 6, 5};
  Bytes data(4321);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  // The header ends in "stream" and a single newline; only the bytes after it are expected to
  // change.
  const std::string head = "12 0 obj\n<< /Length 13 0 R >>\nstream\n";
  Bytes input = AsBytes(head);
  input.insert(input.end(), data.begin(), data.end());
  TempDir dir;
  WriteFile(dir.Path("in"), input);
  // Object 12, generation 0 must match the numbers used for the expected cipher text below.
  ASSERT_EQ(encryptFile(dir.Path("in").c_str(), dir.Path("out").c_str(), 12, 0, key), 0);
  Bytes expected = AsBytes(head);
  Bytes cipher = data;
  encryptPDFContent(cipher.data(), static_cast<int>(cipher.size()), 12, 0, key);
  expected.insert(expected.end(), cipher.begin(), cipher.end());
  EXPECT_EQ(ReadFile(dir.Path("out")), expected);
}

TEST(StandardSecurity, FileWithoutExactStreamLineIsCopiedUnchanged) {
  const unsigned char key[5] = {9, 8, 7, 6, 5};
  TempDir dir;
  // The explicit length keeps the bytes after the embedded NUL. The stream line ends in CR LF
  // instead of a lone newline.
  const std::string input = std::string("1 0 obj\n<< >>\nstream\r\nDATA\0MORE", 30);
  WriteFile(dir.Path("in"), input);
  // -1 reports that no matching stream line was found, and the file is still copied byte for byte.
  EXPECT_EQ(encryptFile(dir.Path("in").c_str(), dir.Path("out").c_str(), 1, 0, key), -1);
  EXPECT_EQ(ReadFile(dir.Path("out")), AsBytes(input));
}

TEST(StandardSecurity, UnopenableFilesWriteNothing) {
  const unsigned char key[5] = {};
  TempDir dir;
  // A missing input returns 0 and creates no output file.
  EXPECT_EQ(encryptFile(dir.Path("missing").c_str(), dir.Path("out").c_str(), 1, 0, key), 0);
  EXPECT_FALSE(FileExists(dir.Path("out")));
  WriteFile(dir.Path("in"), std::string("stream\nx"));
  // An output path in a folder that does not exist also returns 0.
  EXPECT_EQ(encryptFile(dir.Path("in").c_str(), dir.Path("no/dir/out").c_str(), 1, 0, key), 0);
}

}  // namespace
}  // namespace tavinor::pdfhelp::testing

#include "pdfhelp/crypt/standard_security.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "pdfhelp/crypt/md5.h"
#include "pdfhelp/crypt/rc4.h"
#include "pdfhelp/failure.h"
#include "pdfhelp/files/file.h"

namespace tavinor::pdfhelp {
namespace {

constexpr PasswordValue kPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A,
};

// The word that starts the owner secret when the host gives no owner password.
constexpr std::string_view kSecretWord = "sealed";
constexpr size_t kSecretRandomBytes = kPasswordValueLength - kSecretWord.size() - 1;

constexpr size_t kLineLimit = 2000;  // a line is read as at most 1999 bytes
constexpr size_t kBlock = 2000;

// The password's first 32 bytes, filled up from the start of the padding string.
PasswordValue PadPassword(std::string_view password) {
  PasswordValue padded{};
  const size_t used = std::min(password.size(), kPasswordValueLength);
  std::memcpy(padded.data(), password.data(), used);
  std::copy_n(kPadding.begin(), kPasswordValueLength - used, padded.begin() + static_cast<ptrdiff_t>(used));
  return padded;
}

// 32 bytes that no one can give as an owner password: the word, a zero byte
// and bytes from the system's random source (never a fixed or seeded one).
PasswordValue UnknownOwnerSecret() {
  PasswordValue secret{};
  std::copy(kSecretWord.begin(), kSecretWord.end(), secret.begin());
  std::random_device device;
  for (size_t i = 0; i < kSecretRandomBytes; ++i) {
    secret[kSecretWord.size() + 1 + i] = static_cast<uint8_t>(device());
  }
  return secret;
}

// Algorithm 3.3: the owner value O.
PasswordValue ComputeOwnerValue(std::string_view ownerPassword, const PasswordValue& paddedUser) {
  const PasswordValue paddedOwner = ownerPassword.empty() ? UnknownOwnerSecret() : PadPassword(ownerPassword);
  const Md5::Digest digest = Md5::Of(paddedOwner);
  PasswordValue owner = paddedUser;
  Rc4(std::span<const uint8_t>(digest.data(), kFileKeyLength)).Process(owner);
  return owner;
}

// Algorithm 3.2: the file key.
FileKey ComputeFileKey(const PasswordValue& paddedUser, const PasswordValue& owner, int32_t permissions,
                       std::span<const uint8_t, kFileIdLength> fileId) {
  Md5 md5;
  md5.Update(paddedUser);
  md5.Update(owner);
  const auto p = static_cast<uint32_t>(permissions);
  const std::array<uint8_t, 4> pBytes = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                                         static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 24)};
  md5.Update(pBytes);
  md5.Update(fileId);
  const Md5::Digest digest = md5.Finish();
  FileKey key{};
  std::copy_n(digest.begin(), kFileKeyLength, key.begin());
  return key;
}

// Algorithm 3.4: the user value U.
PasswordValue ComputeUserValue(const FileKey& key) {
  PasswordValue user = kPadding;
  Rc4(key).Process(user);
  return user;
}

}  // namespace

SecurityValues ComputeKeys(std::string_view ownerPassword, std::string_view userPassword, int32_t permissions,
                           std::span<const uint8_t, kFileIdLength> fileId) {
  SecurityValues values;
  const PasswordValue paddedUser = PadPassword(userPassword);
  values.owner = ComputeOwnerValue(ownerPassword, paddedUser);
  values.key = ComputeFileKey(paddedUser, values.owner, permissions, fileId);
  values.user = ComputeUserValue(values.key);
  return values;
}

ObjectKey MakeObjectKey(const FileKey& key, int32_t objectNumber, int32_t generation) {
  const auto number = static_cast<uint32_t>(objectNumber);
  const auto gen = static_cast<uint32_t>(generation);
  std::array<uint8_t, kFileKeyLength + 5> input{};
  std::copy(key.begin(), key.end(), input.begin());
  input[5] = static_cast<uint8_t>(number);
  input[6] = static_cast<uint8_t>(number >> 8);
  input[7] = static_cast<uint8_t>(number >> 16);
  input[8] = static_cast<uint8_t>(gen);
  input[9] = static_cast<uint8_t>(gen >> 8);
  const Md5::Digest digest = Md5::Of(input);
  ObjectKey objectKey{};
  std::copy_n(digest.begin(), kObjectKeyLength, objectKey.begin());
  return objectKey;
}

void EncryptContent(std::span<uint8_t> data, int32_t objectNumber, int32_t generation, const FileKey& key) {
  Rc4(MakeObjectKey(key, objectNumber, generation)).Process(data);
}

EncryptFileResult EncryptStreamFile(const std::string& inputPath, const std::string& outputPath,
                                    int32_t objectNumber, int32_t generation, const FileKey& key) {
  File in = File::OpenForReading(inputPath);
  if (!in.isOpen()) return EncryptFileResult::NotOpened;
  File out = File::Create(outputPath);
  if (!out.isOpen()) return EncryptFileResult::NotOpened;
  Rc4 cipher(MakeObjectKey(key, objectNumber, generation));

  // Lines as the C library's line reader gives them: up to and including the
  // line feed, at most 1999 bytes each (zero bytes kept).
  std::string line;
  bool marker = false;
  while (!marker) {
    line.clear();
    int ch = 0;
    while (line.size() < kLineLimit - 1 && (ch = std::getc(in.handle())) != EOF) {
      line += static_cast<char>(ch);
      if (ch == '\n') break;
    }
    if (line.empty()) break;
    out.Write(line, -1);
    marker = line == "stream\n";
  }
  std::array<uint8_t, kBlock> block{};
  if (marker) {
    while (const size_t got = in.Read(block.data(), block.size())) {
      cipher.Process(std::span<uint8_t>(block.data(), got));
      out.Write(std::span<const uint8_t>(block.data(), got), -1);
    }
  }
  if (std::ferror(in.handle())) throw Failure(-1, "cannot read the input file");
  out.Close(-1);
  return marker ? EncryptFileResult::Done : EncryptFileResult::NoStreamLine;
}

}  // namespace tavinor::pdfhelp

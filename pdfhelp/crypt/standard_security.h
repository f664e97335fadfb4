#pragma once
// The standard security handler of PDF, revision 2: 40-bit file keys, RC4 and
// MD5 (algorithms 3.1 to 3.4 of the PDF Reference).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavinor::pdfhelp {

inline constexpr size_t kFileKeyLength = 5;
inline constexpr size_t kObjectKeyLength = kFileKeyLength + 5;
inline constexpr size_t kPasswordValueLength = 32;
inline constexpr size_t kFileIdLength = 16;

using FileKey = std::array<uint8_t, kFileKeyLength>;
using ObjectKey = std::array<uint8_t, kObjectKeyLength>;
using PasswordValue = std::array<uint8_t, kPasswordValueLength>;

struct SecurityValues {
  PasswordValue owner{};  // O
  PasswordValue user{};   // U
  FileKey key{};
};

// O, U and the file key for the passwords (Windows-1252 bytes, at most 32
// used), the permission flags P and the first 16 bytes of the file's ID. An
// empty owner password is replaced by one nobody knows.
SecurityValues ComputeKeys(std::string_view ownerPassword, std::string_view userPassword, int32_t permissions,
                           std::span<const uint8_t, kFileIdLength> fileId);

// Algorithm 3.1: the key of one object (low three bytes of its number, low two
// of its generation).
ObjectKey MakeObjectKey(const FileKey& key, int32_t objectNumber, int32_t generation);

// Encrypts (or decrypts: RC4 is its own inverse) one string or stream of an
// object in place, with a fresh keystream.
void EncryptContent(std::span<uint8_t> data, int32_t objectNumber, int32_t generation, const FileKey& key);

enum class EncryptFileResult { Done, NotOpened, NoStreamLine };

// Copies the input through its first line that is exactly "stream\n" and
// encrypts everything after it with one keystream. Without such a line the
// input is copied unchanged (NoStreamLine). Throws Failure(-1) when writing fails.
EncryptFileResult EncryptStreamFile(const std::string& inputPath, const std::string& outputPath,
                                    int32_t objectNumber, int32_t generation, const FileKey& key);

}  // namespace tavinor::pdfhelp

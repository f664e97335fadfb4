#pragma once
// The bytes of a font file, fetched in small windows on demand so that no
// whole font is held in memory. Every read is checked against the file's size.

#include <cstdint>
#include <string>
#include <vector>

#include "pdfhelp/files/file.h"

namespace tavinor::pdfhelp {

// Result code of a font whose data is missing, truncated or malformed.
inline constexpr int kNoFontData = -666;

class FontData {
 public:
  // Throws Failure(kNoFontData) when the file cannot be opened.
  explicit FontData(const std::string& path);

  uint64_t size() const { return size_; }
  // The length bytes at offset; throws Failure(kNoFontData) past the end.
  std::vector<uint8_t> Read(uint64_t offset, uint64_t length);
  // Copies length bytes at offset to out in windows of 3000 bytes.
  void CopyTo(File& out, uint64_t offset, uint64_t length, int writeErrorCode);

 private:
  void Check(uint64_t offset, uint64_t length) const;

  File file_;
  uint64_t size_ = 0;
};

}  // namespace tavinor::pdfhelp

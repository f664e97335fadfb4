/*
 * Wraps an open font file and its size, taken once at construction. Each read or copy is
 * range-checked against that size before any I/O. The data is then fetched at explicit offsets, a
 * single block or a 3000-byte window at a time.
 */
#include "pdfhelp/truetype/font_data.h"

#include <algorithm>
#include <array>

#include "pdfhelp/failure.h"

namespace tavinor::pdfhelp {
namespace {

constexpr size_t kWindow = 3000;

}  // namespace

FontData::FontData(const std::string& path) : file_(File::OpenForReading(path)) {
  if (!file_.isOpen()) throw Failure(kNoFontData, "cannot open the font file " + path);
  const int64_t size = file_.Size();
  // A negative size is the file layer's failure signal. It is rejected before size_ is set, so
  // size_ never holds a wrapped value.
  if (size < 0) throw Failure(kNoFontData, "cannot tell the font file's size");
  size_ = static_cast<uint64_t>(size);
}

void FontData::Check(uint64_t offset, uint64_t length) const {
  // The check subtracts rather than adds, so offset + length cannot overflow. For example, size
  // 100, offset 90, length 20: 20 > 10 fails.
  if (offset > size_ || length > size_ - offset) throw Failure(kNoFontData, "font data past the end of the file");
}

std::vector<uint8_t> FontData::Read(uint64_t offset, uint64_t length) {
  Check(offset, length);
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (length > 0 && !file_.ReadAt(offset, bytes.data(), bytes.size())) {
    throw Failure(kNoFontData, "cannot read the font file");
  }
  return bytes;
}

void FontData::CopyTo(File& out, uint64_t offset, uint64_t length, int writeErrorCode) {
  Check(offset, length);
  std::array<uint8_t, kWindow> window{};
  while (length > 0) {
    // Each pass takes at most one window. For example, 7000 bytes go as 3000, 3000, then 1000.
    const size_t part = static_cast<size_t>(std::min<uint64_t>(length, window.size()));
    if (!file_.ReadAt(offset, window.data(), part)) throw Failure(kNoFontData, "cannot read the font file");
    out.Write(std::span<const uint8_t>(window.data(), part), writeErrorCode);
    offset += part;
    length -= part;
  }
}

}  // namespace tavinor::pdfhelp

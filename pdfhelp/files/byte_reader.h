#pragma once
// Bounds-checked big- and little-endian reads over bytes that came from outside
// (image headers, font tables). Every read past the end throws a Failure with
// the code the caller chose for malformed input.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavinor::pdfhelp {

class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> bytes, int errorCode) : bytes_(bytes), errorCode_(errorCode) {}

  size_t size() const { return bytes_.size(); }
  size_t position() const { return pos_; }
  void Seek(size_t position);
  void Skip(size_t count);

  uint8_t U8();
  uint16_t U16BE();
  uint32_t U32BE();
  uint16_t U16LE();
  uint32_t U32LE();
  // The count bytes at the current position; the reader moves past them.
  std::span<const uint8_t> Bytes(size_t count);

 private:
  void Need(size_t count) const;

  std::span<const uint8_t> bytes_;
  int errorCode_;
  size_t pos_ = 0;
};

}  // namespace tavinor::pdfhelp

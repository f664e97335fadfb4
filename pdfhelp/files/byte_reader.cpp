/*
 * Reads integers and byte runs from a borrowed span at a moving position. Every read first asks
 * Need whether enough bytes remain, so the position never passes the end and short input throws
 * the caller's error code.
 */
#include "pdfhelp/files/byte_reader.h"

#include "pdfhelp/failure.h"

namespace tavinor::pdfhelp {

void ByteReader::Need(size_t count) const {
  // Written as pos_ > size - count so that no sum can overflow: with 10 bytes at position 8,
  // reading 4 gives 8 > 6 and throws.
  if (count > bytes_.size() || pos_ > bytes_.size() - count) {
    throw Failure(errorCode_, "read past the end of the data");
  }
}

void ByteReader::Seek(size_t position) {
  // Seeking to exactly the end is allowed; any read from there throws.
  if (position > bytes_.size()) throw Failure(errorCode_, "seek past the end of the data");
  pos_ = position;
}

void ByteReader::Skip(size_t count) {
  Need(count);
  pos_ += count;
}

uint8_t ByteReader::U8() {
  Need(1);
  return bytes_[pos_++];
}

uint16_t ByteReader::U16BE() {
  Need(2);
  const auto value = static_cast<uint16_t>((bytes_[pos_] << 8) | bytes_[pos_ + 1]);
  pos_ += 2;
  return value;
}

uint32_t ByteReader::U32BE() {
  Need(4);
  const uint32_t value = (uint32_t{bytes_[pos_]} << 24) | (uint32_t{bytes_[pos_ + 1]} << 16) |
                         (uint32_t{bytes_[pos_ + 2]} << 8) | uint32_t{bytes_[pos_ + 3]};
  pos_ += 4;
  return value;
}

uint16_t ByteReader::U16LE() {
  Need(2);
  const auto value = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return value;
}

uint32_t ByteReader::U32LE() {
  Need(4);
  const uint32_t value = uint32_t{bytes_[pos_]} | (uint32_t{bytes_[pos_ + 1]} << 8) |
                         (uint32_t{bytes_[pos_ + 2]} << 16) | (uint32_t{bytes_[pos_ + 3]} << 24);
  pos_ += 4;
  return value;
}

std::span<const uint8_t> ByteReader::Bytes(size_t count) {
  Need(count);
  auto part = bytes_.subspan(pos_, count);
  pos_ += count;
  return part;
}

}  // namespace tavinor::pdfhelp

/*
 * Walks a JPEG's marker segments from just past its start-of-image marker to its end-of-image
 * marker, returning the width and height of its single frame. Cursor reads forward through a
 * 2000-byte buffer and refills by seeking whenever the position leaves it. Every read past the end
 * fails with the caller's error code. ReadJpegFrame reads each marker with ReadMarker and skips
 * segments by their length. It hands the frame header to ReadFrame and passes scan data to
 * SkipScanData, which returns the marker that follows.
 */
#include "pdfhelp/images/jpeg_frame.h"

#include <array>
#include <optional>

#include "pdfhelp/failure.h"

namespace tavinor::pdfhelp {
namespace {

constexpr size_t kBlock = 2000;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kTemporary = 0x01;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;
constexpr uint8_t kLossless = 0xC3;
// The largest side JPEG decoders (libjpeg and its kin) take.
constexpr uint16_t kLargestSide = 65500;

// Reads a file forward in blocks of 2000 bytes.
class Cursor {
 public:
  Cursor(File& file, uint64_t position, int errorCode) : file_(file), position_(position), errorCode_(errorCode) {}

  // Refills whenever the position leaves the buffered window, which a Skip beyond the buffer also
  // causes.
  uint8_t Byte(const char* what) {
    if (position_ < start_ || position_ >= start_ + filled_) Fill(what);
    return block_[static_cast<size_t>(position_++ - start_)];
  }
  uint16_t U16(const char* what) {
    const uint8_t high = Byte(what);
    return static_cast<uint16_t>((high << 8) | Byte(what));
  }
  // Only moves the position; a skip past the end of the file is noticed by the next Byte.
  void Skip(uint64_t count) { position_ += count; }
  [[noreturn]] void Fail(const char* what) const { throw Failure(errorCode_, what); }

 private:
  void Fill(const char* what) {
    if (!file_.Seek(position_)) Fail(what);
    start_ = position_;
    filled_ = file_.Read(block_.data(), block_.size());
    // A read of no bytes means the file ended where a byte was still needed.
    if (filled_ == 0) Fail(what);
  }

  File& file_;
  std::array<uint8_t, kBlock> block_{};
  uint64_t start_ = 0;
  size_t filled_ = 0;
  uint64_t position_;
  int errorCode_;
};

// C0 to CF are start-of-frame codes except C4, C8 and CC, which mark other segments.
bool IsStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// These markers carry no length field.
bool IsStandalone(uint8_t marker) {
  return marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart);
}

// The next marker: FF, any fill bytes FF, then the marker's code.
uint8_t ReadMarker(Cursor& in) {
  if (in.Byte("JPEG ends before its end-of-image marker") != 0xFF) in.Fail("JPEG marker expected");
  uint8_t code = 0xFF;
  while (code == 0xFF) code = in.Byte("JPEG ends before its end-of-image marker");
  return code;
}

// Skips the entropy-coded data of a scan (stuffed FF 00 bytes and restart
// markers included); returns the code of the marker that ends it.
uint8_t SkipScanData(Cursor& in) {
  for (;;) {
    if (in.Byte("JPEG scan cut short") != 0xFF) continue;
    uint8_t code = 0xFF;
    while (code == 0xFF) code = in.Byte("JPEG scan cut short");
    // FF 00 is a stuffed data byte and FF D0 to D7 are restart markers, both part of the scan; any
    // other code ends it.
    if (code != 0x00 && !(code >= kFirstRestart && code <= kLastRestart)) return code;
  }
}

JpegFrame ReadFrame(Cursor& in, uint8_t marker, uint16_t length) {
  // Together with the next check, only frame codes C0, C1 and C2 pass.
  if (marker == kLossless) in.Fail("lossless JPEG is not shown by a DCT decoder");
  if (marker > 0xC2) in.Fail("hierarchical or arithmetic-coded JPEG is not supported");
  in.Skip(1);  // sample precision
  JpegFrame frame;
  frame.height = in.U16("JPEG frame header cut off");
  frame.width = in.U16("JPEG frame header cut off");
  const uint8_t components = in.Byte("JPEG frame header cut off");
  // The length covers itself, precision, height, width, the count and three bytes per component: 3
  // components give 8 + 9 = 17.
  if (length != 8 + 3 * components) in.Fail("JPEG frame header length does not match its components");
  in.Skip(3u * components);
  // A height of 0 is left to a later DNL segment, which PDF readers do not take.
  if (frame.width == 0 || frame.height == 0) in.Fail("JPEG without a width or height");
  if (frame.width > kLargestSide || frame.height > kLargestSide) in.Fail("JPEG too large to decode");
  if (components != 1 && components != 3 && components != 4) in.Fail("JPEG with an unsupported number of colours");
  return frame;
}

}  // namespace

JpegFrame ReadJpegFrame(File& image, int errorCode) {
  Cursor in(image, 2, errorCode);  // past the start-of-image marker
  std::optional<JpegFrame> frame;
  bool scanned = false;
  uint8_t marker = ReadMarker(in);
  for (;;) {
    // The end-of-image marker is accepted only after a frame and at least one scan.
    if (marker == kEndOfImage) {
      if (!frame) in.Fail("JPEG ends before its frame");
      if (!scanned) in.Fail("JPEG without image data");
      return *frame;
    }
    if (marker == kStartOfImage) in.Fail("JPEG holds a second start-of-image marker");
    if (IsStandalone(marker)) {
      marker = ReadMarker(in);
      continue;
    }
    // Every other segment has a length that includes its own two bytes, hence the skips of length
    // - 2.
    const uint16_t length = in.U16("JPEG segment cut off");
    if (length < 3) in.Fail("JPEG segment length too small");
    if (IsStartOfFrame(marker)) {
      if (frame) in.Fail("JPEG with more than one frame");
      frame = ReadFrame(in, marker, length);
    } else if (marker == kStartOfScan) {
      if (!frame) in.Fail("JPEG scan before its frame");
      in.Skip(length - 2u);
      // The marker that ends the scan data is the next one to handle, so no further marker is
      // read.
      marker = SkipScanData(in);
      scanned = true;
      continue;
    } else {
      in.Skip(length - 2u);
    }
    marker = ReadMarker(in);
  }
}

}  // namespace tavinor::pdfhelp

/*
 * Turns a Windows bitmap or a JPEG file into a PDF image XObject written to its own output file.
 * WriteImageObject tells the format from the first two bytes and checks the whole header before
 * creating any output; ReadJpegFrame walks a JPEG all the way to its end-of-image marker. It then
 * writes the dictionary with WriteDictionary, followed by the stream data. A JPEG is copied byte
 * for byte. A bitmap is converted row by row to top-down 8-bit RGB by ConvertRow and deflated by
 * DeflateBitmap. Malformed input fails with kImageUnreadable, file faults with kImageFiles, and
 * compressor faults with -31 to -33.
 */
#include "pdfhelp/images/image_object.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "pdfhelp/failure.h"
#include "pdfhelp/files/byte_reader.h"
#include "pdfhelp/files/deflater.h"
#include "pdfhelp/files/file.h"
#include "pdfhelp/images/jpeg_frame.h"

namespace tavinor::pdfhelp {
namespace {

// JPEG bytes are copied 2000 at a time, and converted RGB bytes are handed to the compressor 3000
// at a time.
constexpr size_t kCopyBlock = 2000;
constexpr size_t kPixelBlock = 3000;
constexpr size_t kDeflateOutput = 5000;
// A bitmap file header is 14 bytes and its info header at least 40. At most 124 info-header bytes
// are fetched, so no more than 138 bytes are read for the header.
constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kLargestInfoHeader = 124;

enum class Format { Bitmap, Jpeg };

struct Rgb {
  uint8_t red, green, blue;
};

// Only the header parts the conversion needs. rowSize is the padded byte length of one stored row,
// and palette holds colours already in red, green, blue order.
struct Bitmap {
  uint16_t width = 0;
  uint16_t height = 0;
  bool bottomUp = true;
  int bitsPerPixel = 0;
  uint64_t pixelOffset = 0;
  size_t rowSize = 0;
  std::vector<Rgb> palette;
};

[[noreturn]] void Malformed(const char* what) { throw Failure(kImageUnreadable, what); }

// Reads up to 138 bytes from the start, or fewer for a shorter file. It checks everything the
// conversion relies on: an uncompressed image with a size, 1, 4, 8 or 24 bits per pixel, a palette
// for the paletted depths, and pixel rows lying wholly inside the file.
Bitmap ReadBitmapHeader(File& image) {
  const int64_t fileSize = image.Size();
  if (fileSize < 0) Malformed("cannot tell the bitmap's size");
  std::array<uint8_t, kFileHeader + kLargestInfoHeader> head{};
  const size_t headSize = static_cast<size_t>(std::min<int64_t>(fileSize, head.size()));
  if (!image.ReadAt(0, head.data(), headSize)) Malformed("cannot read the bitmap header");
  ByteReader reader(std::span<const uint8_t>(head.data(), headSize), kImageUnreadable);
  reader.Skip(2);                     // "BM"
  reader.Skip(4);                     // file size
  reader.Skip(4);                     // two reserved words
  Bitmap bitmap;
  bitmap.pixelOffset = reader.U32LE();
  const uint32_t headerSize = reader.U32LE();
  const auto width = static_cast<int32_t>(reader.U32LE());
  const auto height = static_cast<int32_t>(reader.U32LE());
  reader.Skip(2);  // planes
  bitmap.bitsPerPixel = reader.U16LE();
  const uint32_t compression = reader.U32LE();
  reader.Skip(12);  // image size and resolutions
  const uint32_t coloursUsed = reader.U32LE();
  if (headerSize < kInfoHeader) Malformed("unsupported bitmap header");
  if (compression != 0) Malformed("compressed bitmaps are not supported");
  if (width <= 0 || width > std::numeric_limits<uint16_t>::max()) Malformed("bitmap width out of range");
  // A negative height marks a top-down bitmap; its magnitude must fit 16 bits, like the width.
  if (height == 0 || height < -std::numeric_limits<uint16_t>::max() || height > std::numeric_limits<uint16_t>::max()) {
    Malformed("bitmap height out of range");
  }
  if (bitmap.bitsPerPixel != 1 && bitmap.bitsPerPixel != 4 && bitmap.bitsPerPixel != 8 && bitmap.bitsPerPixel != 24) {
    Malformed("unsupported bits per pixel");
  }
  bitmap.width = static_cast<uint16_t>(width);
  bitmap.bottomUp = height > 0;
  bitmap.height = static_cast<uint16_t>(height > 0 ? height : -height);
  // Rows are padded to a multiple of four bytes. 10 pixels at 1 bit give (10 + 31) / 32 = 1 word,
  // 4 bytes. 3 pixels at 24 bits give 103 / 32 = 3 words, 12 bytes.
  bitmap.rowSize = (static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.bitsPerPixel) + 31) / 32 * 4;

  // No image uses more colours than its pixels can name.
  const uint32_t full = 1u << bitmap.bitsPerPixel;
  if (coloursUsed > full) Malformed("more palette colours than the pixels can name");
  // The pixels come after the headers, never inside them.
  const uint64_t paletteStart = kFileHeader + uint64_t{headerSize};
  if (bitmap.pixelOffset < paletteStart) Malformed("bitmap pixels overlap its header");
  if (bitmap.bitsPerPixel <= 8) {
    // The palette follows the info header up to the pixels; it holds the
    // colours used, or all 2^bits of them when that field is 0. Pixels that
    // name a colour past the palette are refused as they are converted.
    const uint64_t declared = coloursUsed > 0 ? coloursUsed : full;
    // The palette cannot run into the pixels. With a 40-byte info header, 8 bits and pixels at
    // offset 1078, (1078 - 54) / 4 = 256 entries are read, even if more are declared.
    const size_t entries = static_cast<size_t>(std::min(declared, (bitmap.pixelOffset - paletteStart) / 4));
    if (entries == 0) Malformed("bitmap without a palette");
    std::vector<uint8_t> raw(entries * 4);
    if (!image.ReadAt(paletteStart, raw.data(), raw.size())) Malformed("palette past the end");
    bitmap.palette.reserve(entries);
    for (size_t i = 0; i < entries; ++i) {
      // Entries are stored as blue, green, red and a reserved byte; they are reordered here and
      // the fourth byte is dropped.
      bitmap.palette.push_back(Rgb{raw[i * 4 + 2], raw[i * 4 + 1], raw[i * 4]});
    }
  }
  // The offset is compared with the file size first, so the subtraction after it cannot wrap.
  const uint64_t pixelBytes = uint64_t{bitmap.rowSize} * bitmap.height;
  if (bitmap.pixelOffset > static_cast<uint64_t>(fileSize) ||
      pixelBytes > static_cast<uint64_t>(fileSize) - bitmap.pixelOffset) {
    Malformed("bitmap rows past the end of the file");
  }
  return bitmap;
}

// /Length refers to object lengthObject, because the data's length is known only after the data is
// written. The filter follows the format: DCTDecode for a copied JPEG, FlateDecode for a deflated
// bitmap.
void WriteDictionary(File& out, const ImageObject& size, Format format, const ImageObjectOptions& options) {
  std::string text = "<< /Type /XObject /Subtype /Image";
  text += " /Width " + std::to_string(size.width) + "\n";
  text += " /Height " + std::to_string(size.height) + "\n";
  text += options.cmyk ? " /ColorSpace /DeviceCMYK" : " /ColorSpace /DeviceRGB";
  if (options.invert) text += " /Decode [1 0 1 0 1 0 1 0]";
  if (!options.mask.empty()) text += " /Mask " + options.mask;
  text += " /BitsPerComponent 8";
  text += " /Length " + std::to_string(options.lengthObject) + " 0 R\n";
  text += format == Format::Jpeg ? " /Filter [/DCTDecode]\n" : " /Filter [/FlateDecode]\n";
  text += ">>\nstream\n";
  out.Write(text, kImageFiles);
}

// Copies the file from its first byte. Read returning 0 ends the loop both at end of file and on a
// read error, so ferror tells the two apart afterwards. Returns the bytes copied, refusing a count
// larger than an int holds.
int CopyJpeg(File& image, File& out) {
  if (!image.Seek(0)) throw Failure(kImageFiles, "cannot read the JPEG file");
  std::array<uint8_t, kCopyBlock> block{};
  int64_t total = 0;
  while (const size_t got = image.Read(block.data(), block.size())) {
    out.Write(std::span<const uint8_t>(block.data(), got), kImageFiles);
    total += static_cast<int64_t>(got);
  }
  if (std::ferror(image.handle())) throw Failure(kImageFiles, "cannot read the JPEG file");
  if (total > std::numeric_limits<int32_t>::max()) throw Failure(kImageFiles, "JPEG too large");
  return static_cast<int>(total);
}

// One source row as red, green, blue triples, left to right.
void ConvertRow(const Bitmap& bitmap, const uint8_t* source, uint8_t* rgb) {
  const int bits = bitmap.bitsPerPixel;
  for (size_t x = 0; x < bitmap.width; ++x) {
    if (bits == 24) {
      // 24-bit pixels are stored blue, green, red.
      rgb[0] = source[x * 3 + 2];
      rgb[1] = source[x * 3 + 1];
      rgb[2] = source[x * 3];
    } else {
      size_t index = 0;
      if (bits == 8) {
        index = source[x];
      } else if (bits == 4) {
        // In a 4-bit row the high nibble is the left pixel: x = 5 takes the low nibble of byte 2.
        index = (source[x / 2] >> ((x % 2 == 0) ? 4 : 0)) & 0x0F;
      } else {
        // In a 1-bit row the most significant bit comes first: x = 9 takes bit 6 of byte 1.
        index = (source[x / 8] >> (7 - x % 8)) & 0x01;
      }
      // The palette may be shorter than the bit depth allows, so each index is checked here as the
      // pixels are converted.
      if (index >= bitmap.palette.size()) Malformed("palette index past the palette");
      const Rgb colour = bitmap.palette[index];
      rgb[0] = colour.red;
      rgb[1] = colour.green;
      rgb[2] = colour.blue;
    }
    rgb += 3;
  }
}

// Emits rows top to bottom and gathers their RGB bytes into a 3000-byte block. The block is
// flushed to the compressor whenever it is full, then the compressor finishes with the remainder,
// which may be empty. Returns the compressed byte count.
int DeflateBitmap(File& image, const Bitmap& bitmap, File& out) {
  Deflater deflater(out, kDeflateOutput, kImageFiles);
  std::vector<uint8_t> row(bitmap.rowSize);
  std::vector<uint8_t> rgb(static_cast<size_t>(bitmap.width) * 3);
  std::array<uint8_t, kPixelBlock> block{};
  size_t fill = 0;
  for (size_t y = 0; y < bitmap.height; ++y) {
    // In a bottom-up bitmap the first stored row is the bottom one, so output row 0 reads stored
    // row height - 1.
    const size_t sourceRow = bitmap.bottomUp ? bitmap.height - 1 - y : y;
    if (!image.ReadAt(bitmap.pixelOffset + uint64_t{sourceRow} * bitmap.rowSize, row.data(), row.size())) {
      Malformed("bitmap rows past the end of the file");
    }
    ConvertRow(bitmap, row.data(), rgb.data());
    size_t taken = 0;
    // A row may straddle blocks. At width 700 a row is 2100 bytes, so the second row completes the
    // first block with 900 bytes and starts the next with 1200.
    while (taken < rgb.size()) {
      const size_t part = std::min(block.size() - fill, rgb.size() - taken);
      std::memcpy(block.data() + fill, rgb.data() + taken, part);
      fill += part;
      taken += part;
      if (fill == block.size()) {
        if (deflater.Flush(block) != Z_OK) throw Failure(kImageCompressorStep, "compression failed");
        fill = 0;
      }
    }
  }
  if (deflater.Finish(std::span<const uint8_t>(block.data(), fill)) != Z_STREAM_END) {
    throw Failure(kImageCompressorFinish, "the final compression step failed");
  }
  if (deflater.End() != Z_OK) throw Failure(kImageCompressorEnd, "the compressor could not end");
  if (deflater.written() > std::numeric_limits<int32_t>::max()) throw Failure(kImageCompressorStep, "image too large");
  return static_cast<int>(deflater.written());
}

}  // namespace

ImageObject WriteImageObject(const std::string& imagePath, const std::string& outputPath,
                             const ImageObjectOptions& options) {
  // An empty output path asks only for the size. An image that cannot be opened then counts as
  // unreadable rather than as a file fault.
  const bool sizeOnly = outputPath.empty();
  File image = File::OpenForReading(imagePath);
  if (!image.isOpen()) throw Failure(sizeOnly ? kImageUnreadable : kImageFiles, "cannot open the image");
  std::array<uint8_t, 2> magic{};
  if (!image.ReadAt(0, magic.data(), magic.size())) Malformed("image too short");

  // The whole header is checked before the output exists, so a malformed
  // image leaves nothing behind.
  ImageObject result;
  Format format = Format::Bitmap;
  Bitmap bitmap;
  // The first two bytes pick the reader: "BM" for a bitmap, FF D8 (start of image) for a JPEG.
  if (magic[0] == 'B' && magic[1] == 'M') {
    bitmap = ReadBitmapHeader(image);
    result.width = bitmap.width;
    result.height = bitmap.height;
  } else if (magic[0] == 0xFF && magic[1] == 0xD8) {
    format = Format::Jpeg;
    const JpegFrame frame = ReadJpegFrame(image, kImageUnreadable);
    result.width = frame.width;
    result.height = frame.height;
  } else {
    Malformed("unknown image format");
  }
  // A size-only result keeps length 0.
  if (sizeOnly) return result;

  File out = File::Create(outputPath);
  if (!out.isOpen()) throw Failure(kImageFiles, "cannot create the output file");
  try {
    WriteDictionary(out, result, format, options);
    result.length = format == Format::Jpeg ? CopyJpeg(image, out) : DeflateBitmap(image, bitmap, out);
    out.Close(kImageFiles);
  } catch (...) {
    // A fault found in the pixels, or a failed write: no half image object.
    out = File();
    std::remove(outputPath.c_str());
    throw;
  }
  return result;
}

}  // namespace tavinor::pdfhelp

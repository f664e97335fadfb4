// Image objects from bitmaps and JPEG files: dictionary text, pixels (by
// inflating, and through poppler), error codes and a malformed-input corpus.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "pdfhelp/scrivel.h"
#include "tests/pdfhelp/test_support.h"

namespace tavinor::pdfhelp::testing {
namespace {

// Describes a test bitmap for Encode. Pixels are always listed top row first; topDown changes only
// the order in which rows are stored in the file.
struct Bitmap {
  int width = 0;
  int height = 0;
  int bits = 24;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  // Written to the colours-used field at offset 46; 0 leaves the count to the bit depth.
  uint32_t coloursUsed = 0;
  bool topDown = false;
  std::vector<uint32_t> pixels;  // top row first: palette indices, or 0xRRGGBB for 24 bits
};

// Writes v little-endian at at. A write that would run past the end is skipped, so a patch aimed
// beyond a short buffer does nothing.
void Put32(Bytes& b, size_t at, uint32_t v) {
  if (at + 4 > b.size()) return;
  for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

// Builds a BMP file: a 14-byte file header and a 40-byte info header (54 bytes), then 4 bytes per
// palette entry, then rows each padded to a multiple of 4 bytes.
Bytes Encode(const Bitmap& bmp) {
  // Row bytes round the bit count up to whole 32-bit words: 9 pixels at 1 bit are 9 bits, so (9 +
  // 31) / 32 * 4 = 4 bytes; at 24 bits, 216 bits give 28 bytes.
  const size_t rowSize = (static_cast<size_t>(bmp.width) * static_cast<size_t>(bmp.bits) + 31) / 32 * 4;
  const size_t paletteBytes = bmp.palette.size() * 4;
  const size_t offset = 54 + paletteBytes;
  Bytes file(offset + rowSize * static_cast<size_t>(bmp.height), 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, static_cast<uint32_t>(offset));
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(bmp.width));
  // A negative height marks rows stored top-down; the default is bottom-up.
  Put32(file, 22, static_cast<uint32_t>(bmp.topDown ? -bmp.height : bmp.height));
  // One plane at offset 26 and the bit count at 28; the compression field at 30 stays 0, which
  // means uncompressed.
  file[26] = 1;
  file[28] = static_cast<uint8_t>(bmp.bits);
  Put32(file, 46, bmp.coloursUsed);
  for (size_t i = 0; i < bmp.palette.size(); ++i) {
    // Palette entries are stored blue, green, red, with the fourth byte left 0.
    file[54 + i * 4] = static_cast<uint8_t>(bmp.palette[i]);
    file[55 + i * 4] = static_cast<uint8_t>(bmp.palette[i] >> 8);
    file[56 + i * 4] = static_cast<uint8_t>(bmp.palette[i] >> 16);
  }
  for (int y = 0; y < bmp.height; ++y) {
    // In a bottom-up file the top picture row is the last row stored.
    const int fileRow = bmp.topDown ? y : bmp.height - 1 - y;
    uint8_t* row = file.data() + offset + rowSize * static_cast<size_t>(fileRow);
    for (int x = 0; x < bmp.width; ++x) {
      const uint32_t p = bmp.pixels[static_cast<size_t>(y * bmp.width + x)];
      switch (bmp.bits) {
        case 24:
          // 24-bit pixels are also stored blue first.
          row[x * 3] = static_cast<uint8_t>(p);
          row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
          row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
          break;
        case 8:
          row[x] = static_cast<uint8_t>(p);
          break;
        case 4:
          // The row starts zeroed, so OR places even pixels in the high nibble and odd pixels in
          // the low nibble; p must fit in 4 bits.
          row[x / 2] = static_cast<uint8_t>(row[x / 2] | (p << (x % 2 == 0 ? 4 : 0)));
          break;
        case 1:
          // The leftmost pixel of each byte goes in the most significant bit.
          row[x / 8] = static_cast<uint8_t>(row[x / 8] | (p << (7 - x % 8)));
          break;
      }
    }
  }
  return file;
}

// The pixels an image stream should hold: RGB triples, top row first, with indexed pixels looked
// up in the palette.
Bytes ExpectedRgb(const Bitmap& bmp) {
  Bytes rgb;
  for (const uint32_t p : bmp.pixels) {
    const uint32_t colour = bmp.bits == 24 ? p : bmp.palette[p];
    rgb.push_back(static_cast<uint8_t>(colour >> 16));
    rgb.push_back(static_cast<uint8_t>(colour >> 8));
    rgb.push_back(static_cast<uint8_t>(colour));
  }
  return rgb;
}

// Makes a deterministic bitmap with a full palette of 2^bits entries. Indices are taken modulo
// 2^bits so they never leave the palette, and 24-bit values are masked to 24 bits.
Bitmap Pattern(int width, int height, int bits) {
  Bitmap bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.bits = bits;
  if (bits <= 8) {
    for (uint32_t i = 0; i < (1u << bits); ++i) bmp.palette.push_back((i * 0x1F3A5Bu + 0x102030u) & 0xFFFFFF);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<uint32_t>(x * 7 + y * 13 + x * y);
      bmp.pixels.push_back(bits == 24 ? (v * 0x030507u) & 0xFFFFFF : v % (1u << bits));
    }
  }
  return bmp;
}

// The exact text dobmp should write before the stream data; middle goes after /Height, and /Length
// is an indirect reference to object lengthObject.
std::string Dictionary(int width, int height, const std::string& middle, int lengthObject, const std::string& filter) {
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + "\n /Height " +
         std::to_string(height) + "\n" + middle + " /BitsPerComponent 8 /Length " + std::to_string(lengthObject) +
         " 0 R\n /Filter [/" + filter + "]\n>>\nstream\n";
}

// A one-page PDF around an image object that dobmp wrote (object 4, its
// length in object 6).
std::string WrapInPdf(const Bytes& object, int length, int width, int height) {
  // Objects are numbered by the order of add: catalog 1, pages 2, page 3, image 4, content 5,
  // length 6. The image's /Length reference only resolves when dobmp was given 6.
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  const auto add = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  add("<< /Type /Catalog /Pages 2 0 R >>");
  add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
      "] /Resources << /XObject << /Im 4 0 R >> >> /Contents 5 0 R >>");
  add(std::string(object.begin(), object.end()) + "\nendstream");
  // Scales the unit square to width by height points and draws the image into it.
  const std::string content = "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /Im Do Q";
  add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  // Object 6 is a bare integer, the value returned by dobmp.
  add(std::to_string(length));
  const size_t xref = pdf.size();
  // Every xref entry must be exactly 20 bytes: a 10-digit offset, a 5-digit generation, n and a
  // space-newline ending.
  pdf += "xref\n0 7\n0000000000 65535 f \n";
  for (const size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// The pixels of a binary PPM (P6) file, or empty.
Bytes PpmPixels(const Bytes& ppm, int* width, int* height) {
  // Only the first 64 bytes are parsed for the header: P6, width, height and maximum value.
  std::string header(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(ppm.size(), 64)));
  std::istringstream in(header);
  std::string magic;
  int maxValue = 0;
  in >> magic >> *width >> *height >> maxValue;
  // Anything other than an 8-bit P6 file gives empty pixels, and the comparison of the caller then
  // fails.
  if (magic != "P6" || maxValue != 255) return {};
  // tellg stops just after the maximum value, and the single whitespace byte there comes before
  // the samples, hence + 1.
  const auto start = static_cast<size_t>(in.tellg()) + 1;
  return Bytes(ppm.begin() + static_cast<std::ptrdiff_t>(start), ppm.end());
}

// Covers every depth at an odd width, in both row orders and at a size needing several compression
// steps. It checks the dictionary text and the inflated RGB pixels, then reads the image back
// through qpdf and pdfimages when they are installed.
TEST(Image, BitmapsOfEveryDepthKeepTheirPixels) {
  const bool poppler = HaveTool("pdfimages") && HaveTool("qpdf");
  struct Shape {
    int width, height;
    bool topDown;
  };
  // Width 9: a 1-bit row holds 2 bytes of pixels, padded to 4. 101 x 37
  // pixels are 11211 bytes of triples: several 3000-byte deflate steps.
  const Shape shapes[] = {{9, 5, false}, {9, 5, true}, {101, 37, false}};
  for (const int bits : {1, 4, 8, 24}) {
    for (const Shape& shape : shapes) {
      const bool topDown = shape.topDown;
      SCOPED_TRACE(::testing::Message() << bits << " bits, " << shape.width << " x " << shape.height
                                      << (topDown ? ", top-down" : ""));
      Bitmap bmp = Pattern(shape.width, shape.height, bits);
      bmp.topDown = topDown;
      TempDir dir;
      WriteFile(dir.Path("in.bmp"), Encode(bmp));
      unsigned short width = 0;
      unsigned short height = 0;
      // The length object is 6, to match WrapInPdf; 0, 0 and an empty string give the plain
      // DeviceRGB dictionary.
      const int length = dobmp(dir.Path("in.bmp").c_str(), dir.Path("out").c_str(), 6, &width, &height, 0, 0, "");
      ASSERT_GT(length, 0);
      EXPECT_EQ(width, shape.width);
      EXPECT_EQ(height, shape.height);
      const Bytes out = ReadFile(dir.Path("out"));
      const std::string dictionary =
          Dictionary(shape.width, shape.height, " /ColorSpace /DeviceRGB", 6, "FlateDecode");
      // The return value is the length of the stream data alone, so the file is exactly the
      // dictionary followed by that many bytes.
      ASSERT_EQ(out.size(), dictionary.size() + static_cast<size_t>(length));
      EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(dictionary.size())), dictionary);
      // Every depth must come out as 8-bit RGB triples in top-to-bottom order after inflating.
      EXPECT_EQ(Inflate(Bytes(out.begin() + static_cast<std::ptrdiff_t>(dictionary.size()), out.end())),
                ExpectedRgb(bmp));

      // Without the tools only the poppler round trip is skipped; the checks above still run.
      if (!poppler) continue;
      WriteFile(dir.Path("image.pdf"), WrapInPdf(out, length, shape.width, shape.height));
      int status = 0;
      RunCommand("qpdf --check " + dir.Path("image.pdf") + " >/dev/null 2>&1", &status);
      EXPECT_EQ(status, 0);
      // Without -j, pdfimages writes an RGB image as a PPM named img-000.ppm.
      RunCommand("pdfimages " + dir.Path("image.pdf") + " " + dir.Path("img"), &status);
      ASSERT_EQ(status, 0);
      int w = 0;
      int h = 0;
      EXPECT_EQ(PpmPixels(ReadFile(dir.Path("img-000.ppm")), &w, &h), ExpectedRgb(bmp));
    }
  }
}

TEST(Image, BitmapRendersWithItsColours) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  // Four solid quadrants, large enough that rendering at 72 dpi hits each.
  Bitmap bmp;
  bmp.width = 40;
  bmp.height = 40;
  bmp.bits = 8;
  bmp.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int y = 0; y < 40; ++y) {
    // Index 2 for the bottom half plus 1 for the right half: red top left, green top right, blue
    // bottom left, yellow bottom right.
    for (int x = 0; x < 40; ++x) bmp.pixels.push_back(static_cast<uint32_t>((y >= 20 ? 2 : 0) + (x >= 20 ? 1 : 0)));
  }
  TempDir dir;
  WriteFile(dir.Path("in.bmp"), Encode(bmp));
  // Null size pointers are accepted when the caller needs only the image object.
  const int length = dobmp(dir.Path("in.bmp").c_str(), dir.Path("out").c_str(), 6, nullptr, nullptr, 0, 0, "");
  ASSERT_GT(length, 0);
  WriteFile(dir.Path("image.pdf"), WrapInPdf(ReadFile(dir.Path("out")), length, 40, 40));
  int status = 0;
  // A 40-point page at 72 dpi renders as 40 by 40 pixels, one pixel per bitmap pixel.
  RunCommand("pdftoppm -r 72 " + dir.Path("image.pdf") + " " + dir.Path("page"), &status);
  ASSERT_EQ(status, 0);
  int w = 0;
  int h = 0;
  const Bytes pixels = PpmPixels(ReadFile(dir.Path("page-1.ppm")), &w, &h);
  ASSERT_EQ(w, 40);
  ASSERT_EQ(h, 40);
  // Reads the RGB value at column x and row y from the row-major PPM samples.
  const auto at = [&](int x, int y) {
    const size_t i = static_cast<size_t>((y * w + x) * 3);
    return (uint32_t{pixels[i]} << 16) | (uint32_t{pixels[i + 1]} << 8) | pixels[i + 2];
  };
  // Samples the centre of each quadrant, away from the edges where resampling could blend colours.
  EXPECT_EQ(at(10, 10), 0xFF0000u);
  EXPECT_EQ(at(30, 10), 0x00FF00u);
  EXPECT_EQ(at(10, 30), 0x0000FFu);
  EXPECT_EQ(at(30, 30), 0xFFFF00u);
}

TEST(Image, DictionaryCarriesTheOptions) {
  TempDir dir;
  WriteFile(dir.Path("in.bmp"), Encode(Pattern(3, 2, 24)));
  // Length object 17, with both flags set and a mask string, changes the dictionary text.
  ASSERT_GT(dobmp(dir.Path("in.bmp").c_str(), dir.Path("out").c_str(), 17, nullptr, nullptr, 1, 1, "[0 0 0 0]"), 0);
  const Bytes out = ReadFile(dir.Path("out"));
  // The colour space becomes DeviceCMYK with a decode array that inverts all four components, and
  // the mask string is copied verbatim.
  const std::string expected = Dictionary(
      3, 2, " /ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0] /Mask [0 0 0 0]", 17, "FlateDecode");
  EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

TEST(Image, JpegIsCopiedWhole) {
  const std::string jpeg = DataPath("photo.jpg");
  unsigned short width = 0;
  unsigned short height = 0;
  // An empty output path asks only for the size: the call writes width and height and returns 0.
  EXPECT_EQ(dobmp(jpeg.c_str(), "", 0, &width, &height, 0, 0, ""), 0);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 60);

  TempDir dir;
  const Bytes source = ReadFile(jpeg);
  const int length = dobmp(jpeg.c_str(), dir.Path("out").c_str(), 9, &width, &height, 0, 0, "");
  // A JPEG is copied unchanged, so the returned length is the size of the source file.
  ASSERT_EQ(length, static_cast<int>(source.size()));
  const Bytes out = ReadFile(dir.Path("out"));
  const std::string dictionary = Dictionary(80, 60, " /ColorSpace /DeviceRGB", 9, "DCTDecode");
  ASSERT_EQ(out.size(), dictionary.size() + source.size());
  EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(dictionary.size()), out.end()), source);

  if (!HaveTool("pdfimages")) return;
  Bytes object(out.begin(), out.end());
  std::string withLength(object.begin(), object.end());
  // The object was written for length object 9, but WrapInPdf keeps the length in object 6; 13 is
  // the length of the reference text.
  withLength.replace(withLength.find("/Length 9 0 R"), 13, "/Length 6 0 R");
  WriteFile(dir.Path("image.pdf"), WrapInPdf(Bytes(withLength.begin(), withLength.end()), length, 80, 60));
  int status = 0;
  RunCommand("pdfimages -j " + dir.Path("image.pdf") + " " + dir.Path("img"), &status);
  ASSERT_EQ(status, 0);
  // pdfimages -j extracts a DCT stream as-is, so the embedded JPEG must equal the source file.
  EXPECT_EQ(ReadFile(dir.Path("img-000.jpg")), source);
}

TEST(Image, FilesThatCannotBeOpened) {
  TempDir dir;
  WriteFile(dir.Path("in.bmp"), Encode(Pattern(2, 2, 24)));
  unsigned short width = 77;
  // An input that cannot be opened gives -500 when an output file was asked for, and -1 in
  // size-only mode.
  EXPECT_EQ(dobmp(dir.Path("missing.bmp").c_str(), dir.Path("out").c_str(), 1, &width, nullptr, 0, 0, ""), -500);
  EXPECT_EQ(dobmp(dir.Path("missing.bmp").c_str(), "", 1, &width, nullptr, 0, 0, ""), -1);
  // An output file that cannot be created also gives -500.
  EXPECT_EQ(dobmp(dir.Path("in.bmp").c_str(), dir.Path("no/dir/out").c_str(), 1, &width, nullptr, 0, 0, ""), -500);
  EXPECT_EQ(width, 77) << "sizes are stored only on success";
}

// Bytes that are not a usable image give -1 and never a read out of bounds
// (this corpus also runs under AddressSanitizer).
TEST(Image, MalformedImagesAreRejected) {
  Bitmap small = Pattern(4, 3, 8);
  const Bytes good = Encode(small);
  Bitmap fewColours = Pattern(4, 3, 8);
  fewColours.coloursUsed = 2;
  fewColours.palette.resize(2);
  for (auto& p : fewColours.pixels) p = 0;
  fewColours.pixels[5] = 7;  // past the two-colour palette
  Bytes badPalette = Encode(fewColours);

  // Copies the good 8-bit bitmap and overwrites one 32-bit header field: 10 pixel offset, 14 info
  // header size, 18 width, 22 height, 28 bit count, 30 compression, 46 colours used.
  const auto patched = [&](size_t at, uint32_t value) {
    Bytes b = good;
    Put32(b, at, value);
    return b;
  };
  // Without a palette the old reader never looked past the header fields.
  const Bytes good24 = Encode(Pattern(4, 3, 24));
  const auto patched24 = [&](size_t at, uint32_t value) {
    Bytes b = good24;
    Put32(b, at, value);
    return b;
  };
  const auto truncated = [](Bytes b, size_t size) {
    b.resize(size);
    return b;
  };
  const Bytes jpeg = ReadFile(DataPath("photo.jpg"));
  Bytes jpegShortSegment = jpeg;
  // After FF D8 and the first marker, bytes 4 and 5 hold that segment's length, here set to 2.
  jpegShortSegment[4] = 0;  // the first segment's length becomes 0..2
  jpegShortSegment[5] = 2;
  Bytes jpegNoMarker = jpeg;
  // Byte 2 must be the FF that starts the first marker after start of image.
  jpegNoMarker[2] = 0x12;
  // The frame header: FF C0, length (2), precision (1), height (2), width (2), components (1).
  const uint8_t startOfFrame[] = {0xFF, 0xC0};
  // The offset of the first FF C0 frame header in the photo; the assertion stops the test if there
  // is none.
  const auto frame = static_cast<size_t>(
      std::search(jpeg.begin(), jpeg.end(), std::begin(startOfFrame), std::end(startOfFrame)) - jpeg.begin());
  ASSERT_LT(frame, jpeg.size());
  // Overwrites bytes counted from the FF of the frame header: 1 is the marker type, 2 the length,
  // 5 the height, 7 the width, 9 the component count.
  const auto jpegFrame = [&](size_t field, const Bytes& bytes) {
    Bytes b = jpeg;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(frame + field));
    return b;
  };

  const struct {
    const char* name;
    Bytes bytes;
    // When set, size-only mode returns 0 even though a full conversion is refused.
    bool headerReadable = false;  // the size alone can be read
  } corpus[] = {
      {"empty", {}},
      {"one byte", {'B'}},
      {"unknown format", {'G', 'I', 'F', '8', '9', 'a'}},
      {"bitmap header cut off", truncated(good, 30)},
      {"rows past the end", truncated(good, good.size() - 1)},
      {"palette index past the palette", badPalette, true},
      {"zero width", patched(18, 0)},
      {"absurd width", patched(18, 70000)},
      {"zero height", patched(22, 0)},
      {"absurd height", patched(22, 0x7FFFFFFF)},
      {"16 bits per pixel", patched(28, 16)},
      {"compressed", patched(30, 1)},
      {"small info header", patched(14, 12)},
      {"pixel offset past the end", patched(10, 0xFFFFFFF0)},
      {"pixel offset 0", patched(10, 0)},
      {"pixel offset 0, 24 bits", patched24(10, 0)},
      // The palette ends where the pixels start; the pixels name colours past it.
      {"palette cut short by the pixels", patched(10, 54 + 16), true},
      {"header size 0xFFFFFFFF, 24 bits", patched24(14, 0xFFFFFFFF)},
      {"2^31-1 palette colours", patched(46, 0x7FFFFFFF)},
      {"2^31-1 palette colours, 24 bits", patched24(46, 0x7FFFFFFF)},
      {"257 colours in an 8-bit palette", patched(46, 257)},
      {"JPEG marker only", {0xFF, 0xD8}},
      {"JPEG cut before its frame", truncated(jpeg, 25)},
      {"JPEG frame cut off", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08}},
      {"JPEG segment length below 3", jpegShortSegment},
      {"JPEG without marker", jpegNoMarker},
      {"JPEG of 0 x 0", jpegFrame(5, {0, 0, 0, 0})},
      {"JPEG of 80 x 0", jpegFrame(5, {0, 0})},
      {"JPEG of 65535 x 65535", jpegFrame(5, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"JPEG with 0 components", jpegFrame(9, {0})},
      {"JPEG with 0 components, length to match", jpegFrame(2, {0, 8, 8, 0, 60, 0, 80, 0})},
      {"JPEG with 255 components", jpegFrame(9, {255})},
      {"lossless JPEG", jpegFrame(1, {0xC3})},
      {"arithmetic-coded JPEG", jpegFrame(1, {0xC9})},
      {"JPEG cut inside its scan", truncated(jpeg, jpeg.size() - 100)},
      {"JPEG without its end marker", truncated(jpeg, jpeg.size() - 2)},
  };
  // Every input must give -1 and leave no output file; the size-only call gives 0 or -1 depending
  // on headerReadable.
  for (const auto& c : corpus) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir.Path("image"), c.bytes);
    unsigned short width = 0;
    unsigned short height = 0;
    EXPECT_EQ(dobmp(dir.Path("image").c_str(), dir.Path("out").c_str(), 1, &width, &height, 0, 0, ""), -1);
    EXPECT_FALSE(FileExists(dir.Path("out"))) << "nothing written";
    EXPECT_EQ(dobmp(dir.Path("image").c_str(), "", 1, &width, &height, 0, 0, ""), c.headerReadable ? 0 : -1);
  }
}

// JPEG structures a DCT decoder takes stay accepted: several scans
// (progressive), restart markers, stuffed and fill bytes inside a scan.
TEST(Image, JpegStructuresAreWalkedToTheirEnd) {
  // A 3 by 2 one-component baseline JPEG with a restart interval. Its scan holds a stuffed FF 00,
  // restart marker D0, and an FF fill byte before restart marker D1, then the end marker.
  const Bytes restarts = {0xFF, 0xD8,                                                              // start of image
                          0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x02, 0x00, 0x03, 0x01, 0x01, 0x11, 0x00,  // 3 x 2, 1 colour
                          0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01,                                    // restart interval
                          0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00,            // scan header
                          0x12, 0xFF, 0x00, 0xFF, 0xD0, 0x34, 0xFF, 0xFF, 0xD1, 0x56,            // data
                          0xFF, 0xD9};
  TempDir dir;
  WriteFile(dir.Path("restarts.jpg"), restarts);
  unsigned short width = 0;
  unsigned short height = 0;
  // Size-only mode has to walk through the scan bytes to the end marker and accept the file,
  // reporting its 3 by 2 size.
  EXPECT_EQ(dobmp(dir.Path("restarts.jpg").c_str(), "", 1, &width, &height, 0, 0, ""), 0);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);

  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  // A progressive JPEG is made by rendering a bitmap PDF through pdftoppm, so no separate JPEG
  // file is needed.
  WriteFile(dir.Path("in.bmp"), Encode(Pattern(40, 30, 24)));
  const int length = dobmp(dir.Path("in.bmp").c_str(), dir.Path("bmp").c_str(), 6, nullptr, nullptr, 0, 0, "");
  ASSERT_GT(length, 0);
  WriteFile(dir.Path("image.pdf"), WrapInPdf(ReadFile(dir.Path("bmp")), length, 40, 30));
  int status = 0;
  // -singlefile leaves out the page number, so the output is named progressive.jpg.
  RunCommand("pdftoppm -jpeg -jpegopt progressive=y -r 72 -singlefile " + dir.Path("image.pdf") + " " +
                 dir.Path("progressive"),
             &status);
  ASSERT_EQ(status, 0);
  const Bytes progressive = ReadFile(dir.Path("progressive.jpg"));
  // A progressive file has several scans; it is still copied whole, so the returned length is its
  // file size.
  EXPECT_EQ(dobmp(dir.Path("progressive.jpg").c_str(), dir.Path("out").c_str(), 1, &width, &height, 0, 0, ""),
            static_cast<int>(progressive.size()));
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 30);
}

}  // namespace
}  // namespace tavinor::pdfhelp::testing

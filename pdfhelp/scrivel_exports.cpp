// The C export table: each entry converts the host's C arguments, calls the
// core, and copies results into the host's buffers. One trap turns every
// exception into the entry's negative result, so none reaches the host.

#include "pdfhelp/scrivel.h"

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "pdfhelp/crypt/standard_security.h"
#include "pdfhelp/failure.h"
#include "pdfhelp/files/base64_file.h"
#include "pdfhelp/fonts/line_breaker.h"
#include "pdfhelp/fonts/screen.h"
#include "pdfhelp/images/image_object.h"
#include "pdfhelp/text/pdf_string.h"
#include "pdfhelp/truetype/font_program.h"

namespace {

namespace pdfhelp = tavinor::pdfhelp;

constexpr int kVersion = 81;
// This is the result for any exception other than Failure and for a missing required buffer.
constexpr int kUnexpected = -1;

// Runs an entry's body; a Failure gives its code, anything else -1.
template <typename Body>
int Trap(Body&& body) noexcept {
  // A Failure gives its own negative code, and anything else gives -1, so no exception crosses the
  // C boundary.
  try {
    return body();
  } catch (const pdfhelp::Failure& failure) {
    return failure.code();
  } catch (...) {
    return kUnexpected;
  }
}

// A null pointer is read as the empty string, so a null path or text behaves like "".
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

template <typename T>
T* Required(T* pointer) {
  // The Failure thrown here reaches Trap, so a null buffer makes the entry return -1.
  if (pointer == nullptr) throw pdfhelp::Failure(kUnexpected, "a required buffer is missing");
  return pointer;
}

// Keeps the low 16 bits as a signed value. For example, 40000 (0x9C40) becomes -25536, and 0x1FFFF
// becomes -1.
int LowSigned16(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

// Copies exactly the key's size in bytes from key5; a null key5 yields -1.
pdfhelp::FileKey KeyFrom(const unsigned char* key5) {
  pdfhelp::FileKey key{};
  std::memcpy(key.data(), Required(key5), key.size());
  return key;
}

}  // namespace

extern "C" {

int getVersion(void) { return kVersion; }

int getPar(int which) {
  return Trap([&] { return pdfhelp::ScreenMeasurement(pdfhelp::CurrentScreen(), which); });
}

int base64(const char* inPath, const char* outPath) {
  return Trap([&] {
    const std::string in = Text(inPath);
    const std::string out = Text(outPath);
    // Failing to open either file is only reported on stderr, and the entry still returns 0.
    switch (pdfhelp::EncodeFileBase64(in, out)) {
      case pdfhelp::Base64Result::InputNotOpened:
        std::fprintf(stderr, "Cannot open input file %s\n", in.c_str());
        break;
      case pdfhelp::Base64Result::OutputNotCreated:
        std::fprintf(stderr, "Cannot open output file %s\n", out.c_str());
        break;
      case pdfhelp::Base64Result::Done:
        break;
    }
    return 0;
  });
}

int mkPDFString(const char* text, const char* lineBreak, char* dst, char* used) {
  return Trap([&] {
    std::bitset<256> seen;
    const std::string body = pdfhelp::MakePdfString(Text(text), Text(lineBreak), seen);
    // No NUL is written, and dst is required even when the text is empty.
    std::memcpy(Required(dst), body.data(), body.size());
    // The host opts out by passing an empty used. used is indexed by byte value, so it must cover
    // every value the text contains, up to 256 bytes.
    if (used != nullptr && used[0] != '\0') {
      for (size_t c = 0; c < seen.size(); ++c) {
        if (seen.test(c)) used[c] = '!';
      }
    }
    return static_cast<int>(body.size());
  });
}

int dobmp(const char* imagePath, const char* outPath, int lengthObj, unsigned short* width, unsigned short* height,
          int cmyk, int invert, const char* mask) {
  return Trap([&] {
    pdfhelp::ImageObjectOptions options;
    options.lengthObject = lengthObj;
    options.cmyk = cmyk != 0;
    options.invert = invert != 0;
    options.mask = Text(mask);
    const pdfhelp::ImageObject image = pdfhelp::WriteImageObject(Text(imagePath), Text(outPath), options);
    // The dimensions are stored only through non-null pointers, while the stream length is the
    // result.
    if (width != nullptr) *width = image.width;
    if (height != nullptr) *height = image.height;
    return image.length;
  });
}

int ww(const char* text, const char* face, int size, int italic, int bold, int maxWidth, int* values,
       int skipLeading) {
  return Trap([&] {
    const std::string textBytes = Text(text);
    const std::string faceName = Text(face);
    pdfhelp::LineBreakRequest request;
    request.text = textBytes;
    request.face = faceName;
    request.size = size;
    request.italic = italic != 0;
    request.bold = bold != 0;
    request.maxWidth = LowSigned16(maxWidth);
    // Only the low 16 bits decide, so 0x10000 counts as false.
    request.skipLeading = (skipLeading & 0xFFFF) != 0;
    const pdfhelp::LineBreaks breaks = pdfhelp::BreakLines(request);
    // values is checked after the lines are broken. It receives 3 ints plus 3 per line, and a null
    // values still yields -1.
    int* out = Required(values);
    *out++ = breaks.height;
    *out++ = breaks.externalLeading;
    *out++ = breaks.ascent;
    for (const pdfhelp::BrokenLine& line : breaks.lines) {
      *out++ = line.first;
      *out++ = line.last;
      *out++ = line.width;
    }
    return static_cast<int>(breaks.lines.size());
  });
}

int computeKeys(const char* ownerPw, const char* userPw, int p, const unsigned char* id16, unsigned char* o32,
                unsigned char* u32, unsigned char* key5) {
  return Trap([&] {
    const std::string owner = Text(ownerPw);
    const std::string user = Text(userPw);
    const std::span<const uint8_t, pdfhelp::kFileIdLength> id(Required(id16), pdfhelp::kFileIdLength);
    const pdfhelp::SecurityValues values = pdfhelp::ComputeKeys(owner, user, p, id);
    // The outputs are copied in order, so a null u32 or key5 leaves the values already copied in
    // o32 or u32 before the -1.
    std::memcpy(Required(o32), values.owner.data(), values.owner.size());
    std::memcpy(Required(u32), values.user.data(), values.user.size());
    std::memcpy(Required(key5), values.key.data(), values.key.size());
    return 0;
  });
}

int encryptPDFContent(unsigned char* data, int length, int objectNumber, int generation, const unsigned char* key5) {
  return Trap([&] {
    // A length of zero or below returns 0 before data or key5 is looked at.
    if (length <= 0) return 0;
    pdfhelp::EncryptContent(std::span<uint8_t>(Required(data), static_cast<size_t>(length)), objectNumber,
                            generation, KeyFrom(key5));
    return 0;
  });
}

int encryptFile(const char* inPath, const char* outPath, int objectNumber, int generation,
                const unsigned char* key5) {
  return Trap([&] {
    const auto result =
        pdfhelp::EncryptStreamFile(Text(inPath), Text(outPath), objectNumber, generation, KeyFrom(key5));
    // Only a missing "stream\n" line maps to -1; other outcomes return 0.
    return result == pdfhelp::EncryptFileResult::NoStreamLine ? -1 : 0;
  });
}

int getFParam(const char* outPath, const char* face, int size, int bold, int italic, int type, int* values,
              const char* used, int codePage, const char* subsetPath) {
  return Trap([&] {
    pdfhelp::FontProgramRequest request;
    request.outputPath = Text(outPath);
    request.face = Text(face);
    request.size = LowSigned16(size);
    request.bold = bold != 0;
    request.italic = italic != 0;
    request.type = LowSigned16(type);
    request.used = Text(used);
    request.codePage = codePage;
    request.subsetPath = Text(subsetPath);
    const pdfhelp::FontProgramResult result = pdfhelp::GetFontParameters(request);
    // The metric and width types return values, while the flag and embedding types return none.
    // values is therefore required only when there is something to copy.
    if (!result.values.empty()) {
      std::memcpy(Required(values), result.values.data(), result.values.size() * sizeof(int));
    }
    return result.result;
  });
}

int fontsub(const char* face) { return Trap([&] { return pdfhelp::CheckFontFace(Text(face)); }); }

}  // extern "C"

// The decorated Windows C++ name of getPar ("?getPar@@YAHH@Z"). Linkers read
// "@@" as a symbol version, so it is exported under a placeholder of the same
// length that decorate_exports.py renames after linking.
extern "C" SCRIVEL_API int XgetParXXYAHHXZ(int which) __attribute__((alias("getPar")));

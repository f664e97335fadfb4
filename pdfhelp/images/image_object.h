#pragma once
// Image XObjects from Windows bitmaps (deflated RGB) and JPEG files (copied
// unchanged): the dictionary and the stream data, ending after the data.

#include <cstdint>
#include <string>

namespace tavinor::pdfhelp {

struct ImageObjectOptions {
  int lengthObject = 0;  // number of the object that will hold the stream length
  bool cmyk = false;
  bool invert = false;
  std::string mask;  // written after /Mask when not empty
};

struct ImageObject {
  uint16_t width = 0;
  uint16_t height = 0;
  int length = 0;  // bytes of stream data written; 0 when only the size was asked
};

// Result codes of failures, as the host knows them (and kCompressorStart, -30,
// of a compressor that cannot start).
inline constexpr int kImageUnreadable = -1;  // unknown format, malformed image, or no image without output
inline constexpr int kImageCompressorEnd = -31;
inline constexpr int kImageCompressorStep = -32;
inline constexpr int kImageCompressorFinish = -33;
inline constexpr int kImageFiles = -500;

// With an empty output path only reads the image's size. The image's
// structure is checked before the output is created (a JPEG to its end), and
// a failure leaves no output file. Throws Failure with one of the codes above.
ImageObject WriteImageObject(const std::string& imagePath, const std::string& outputPath,
                             const ImageObjectOptions& options);

}  // namespace tavinor::pdfhelp

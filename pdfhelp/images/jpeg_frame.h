#pragma once
// The frame of a JPEG file, checked from its start to its end-of-image marker
// for what a PDF reader's DCT decoder can show: a baseline, extended or
// progressive frame of 1, 3 or 4 components with a real size, and the whole
// file present.

#include <cstdint>

#include "pdfhelp/files/file.h"

namespace tavinor::pdfhelp {

struct JpegFrame {
  uint16_t width = 0;
  uint16_t height = 0;
};

// The image starts with the start-of-image marker (FF D8). Throws
// Failure(errorCode) for a JPEG that is malformed, cut short or of a kind a
// DCT decoder does not take (lossless, hierarchical, arithmetic coding).
JpegFrame ReadJpegFrame(File& image, int errorCode);

}  // namespace tavinor::pdfhelp

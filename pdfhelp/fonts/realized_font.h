#pragma once
// A font realised from a request (face name, size, weight, italic) the way the
// screen device context would: the face name resolves through fontconfig to a
// font file, FreeType reads its metrics and widths. Measurements are whole
// pixels at the request's pixel height, as the screen would give them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdfhelp/fonts/screen.h"

namespace tavinor::pdfhelp {

// The logical font built for a face name, size in points, weight and slant.
struct FontRequest {
  int height = 0;  // minus the character height in pixels
  int weight = 100;  // 700 bold, 100 otherwise
  bool italic = false;
  std::string face;  // Windows-1252, at most 31 characters
};

// height := -(pixels per inch x size x 10 / 720); a face name longer than 31
// characters is cut.
FontRequest MakeFontRequest(const Screen& screen, std::string_view face, int size, bool bold, bool italic);

struct TextMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int externalLeading = 0;
  int firstChar = 0;
  int lastChar = 0;
};

class RealizedFont {
 public:
  // Throws Failure(-1) when no installed font has the face's family (or a
  // metric-compatible stand-in fontconfig names for it) or FreeType cannot
  // load the font. An empty face name realises the default font.
  explicit RealizedFont(const FontRequest& request);
  ~RealizedFont();
  RealizedFont(const RealizedFont&) = delete;
  RealizedFont& operator=(const RealizedFont&) = delete;

  TextMetrics Metrics() const;
  // Advance width in pixels of the character with byte value b (Windows-1252,
  // or 0xF000 + b in a symbol font); 0 for a control character the font lacks.
  int AdvancePixels(uint8_t b) const;
  // The OS/2 embedding permission bits (fsType); 0 when the font has none.
  uint16_t EmbeddingType() const;
  // True when the font's restricted-license bit forbids embedding.
  bool EmbeddingForbidden() const;
  const std::string& FilePath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavinor::pdfhelp

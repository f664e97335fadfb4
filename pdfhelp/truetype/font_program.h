#pragma once
// Font metrics, widths, the descriptor flag and the embedded font program
// (whole or subset) of a font realised by face name, size, weight and slant.

#include <cstdint>
#include <string>
#include <vector>

namespace tavinor::pdfhelp {

inline constexpr int kEmbeddingForbidden = -500;
inline constexpr int kStreamNotEnded = -555;

struct FontProgramRequest {
  std::string outputPath;
  std::string face;  // Windows-1252
  int size = 0;      // points
  bool bold = false;
  bool italic = false;
  int type = 0;  // 1 metrics, 7 descriptor flag, 8 subset, 9 whole font, other: widths
  std::string used;  // "!" at the byte values the text used
  int codePage = 1252;
  std::string subsetPath;
};

struct FontProgramResult {
  int result = 0;
  std::vector<int32_t> values;  // what goes into the host's array
};

// Throws Failure with the negative result code: -1 (font not realised or no
// widths), -30, -500, -555, -666, or zlib's own negative code.
FontProgramResult GetFontParameters(const FontProgramRequest& request);

// 0 when a font of the face can be realised at 10 points, regular, upright;
// throws Failure(-1) otherwise.
int CheckFontFace(const std::string& face);

}  // namespace tavinor::pdfhelp

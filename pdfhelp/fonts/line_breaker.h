#pragma once
// Measuring text and breaking it into lines for a font and a maximum width,
// in thousandths of an inch.

#include <string>
#include <string_view>
#include <vector>

namespace tavinor::pdfhelp {

struct BrokenLine {
  int first = 0;  // 1-based index of the first character
  int last = 0;   // 1-based index of the last character, inclusive (0: none)
  int width = 0;
};

struct LineBreaks {
  int height = 0;
  int externalLeading = 0;
  int ascent = 0;
  std::vector<BrokenLine> lines;
};

struct LineBreakRequest {
  std::string_view text;  // Windows-1252
  std::string_view face;
  int size = 0;  // points
  bool italic = false;
  bool bold = false;
  int maxWidth = 0;       // thousandths of an inch
  bool skipLeading = false;  // a line may start at its last leading space
};

// Throws Failure(-1) when the font cannot be realised. Empty text gives no lines.
LineBreaks BreakLines(const LineBreakRequest& request);

}  // namespace tavinor::pdfhelp

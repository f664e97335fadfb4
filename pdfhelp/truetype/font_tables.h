#pragma once
// What the subsetter reads of a TrueType font: the tables it keeps, the glyph
// locations, the symbol flag and the character map of the Windows cmap.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdfhelp/truetype/font_data.h"

namespace scrivel {

struct TableEntry {
  std::array<char, 4> tag{};
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;

  bool Is(const char* name) const;
};

struct FontTables {
  std::vector<TableEntry> kept;     // in directory order
  std::vector<uint32_t> locations;  // byte offsets into glyf, one per glyph plus one
  bool longOffsets = false;
  bool symbol = false;
  std::optional<TableEntry> glyf;
  // Code -> glyph; -1 where the code has no glyph.
  std::vector<int32_t> characterMap;

  size_t glyphCount() const { return locations.empty() ? 0 : locations.size() - 1; }
};

// Reads the table directory and the cmap, and with `withGlyphs` also "head"
// and "loca". Throws Failure(kNoFontData) for a truncated or malformed font.
FontTables ReadFontTables(FontData& font, bool withGlyphs);

}  // namespace scrivel

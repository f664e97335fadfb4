#pragma once
// What the subsetter reads of a TrueType font: the tables it keeps, the glyph
// locations, the symbol flag and the character map of the Windows cmap.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdfhelp/truetype/font_data.h"

namespace tavinor::pdfhelp {

struct TableEntry {
  std::array<char, 4> tag{};
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;

  bool Is(const char* name) const;
};

// The format 4 character map of the Windows cmap, looked up on demand.
class CharacterMap {
 public:
  CharacterMap() = default;
  CharacterMap(std::vector<uint16_t> ends, std::vector<uint16_t> starts, std::vector<uint16_t> deltas,
               std::vector<uint16_t> rangeOffsets, std::vector<uint16_t> glyphIds);
  // The glyph of a code, the first segment holding it deciding; -1 when no
  // segment holds it (0xFFFF never maps). Throws Failure(kNoFontData) when the
  // lookup falls outside the glyph index array.
  int32_t GlyphOf(uint32_t code) const;

 private:
  std::vector<uint16_t> ends_, starts_, deltas_, rangeOffsets_, glyphIds_;
};

struct FontTables {
  std::vector<TableEntry> kept;     // in directory order
  std::vector<uint32_t> locations;  // byte offsets into glyf, one per glyph plus one
  bool longOffsets = false;
  bool symbol = false;
  std::optional<TableEntry> glyf;
  CharacterMap characterMap;  // empty when the Windows subtable is not format 4

  size_t glyphCount() const { return locations.empty() ? 0 : locations.size() - 1; }
};

// Reads the table directory and the cmap, and with `withGlyphs` also "head"
// and "loca". Throws Failure(kNoFontData) for a truncated or malformed font:
// a table or cmap subtable past its end, or (with `withGlyphs`) a "maxp"
// glyph count that the location table or the horizontal metrics do not hold.
FontTables ReadFontTables(FontData& font, bool withGlyphs);

}  // namespace tavinor::pdfhelp

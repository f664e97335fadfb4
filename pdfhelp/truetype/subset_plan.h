#pragma once
// The plan of a subset: which glyphs stay (those of the used characters, the
// first-level components of composite glyphs, and glyph 0) and where each
// glyph lands in the new "glyf" table.

#include <cstdint>
#include <string_view>
#include <vector>

#include "pdfhelp/text/code_page.h"
#include "pdfhelp/truetype/font_data.h"
#include "pdfhelp/truetype/font_tables.h"

namespace tavinor::pdfhelp {

struct SubsetPlan {
  std::vector<uint16_t> glyphs;        // ascending, without duplicates; glyph 0 first
  std::vector<uint32_t> newLocations;  // one per glyph plus one, as in the source "loca"
  uint32_t glyfLength = 0;             // each kept glyph padded to a multiple of 4
};

// `used` holds "!" at the byte values the text used (indices up to its
// length). Throws Failure(kNoFontData) for glyph data that is out of bounds
// and for kept composite glyphs that refer to themselves, directly or not.
SubsetPlan PlanSubset(FontData& font, const FontTables& tables, std::string_view used, CodePage page);

inline uint32_t PadTo4(uint32_t length) { return (length + 3) & ~uint32_t{3}; }

}  // namespace tavinor::pdfhelp

#include "pdfhelp/truetype/subset_plan.h"

#include <algorithm>
#include <map>
#include <utility>

#include "pdfhelp/failure.h"
#include "pdfhelp/files/byte_reader.h"

namespace tavinor::pdfhelp {
namespace {

constexpr char kUsedMark = '!';
constexpr uint32_t kSymbolBase = 0xF000;
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHasScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHasXYScale = 0x0040;
constexpr uint16_t kHasTwoByTwo = 0x0080;

[[noreturn]] void Malformed(const char* what) { throw Failure(kNoFontData, what); }

// Byte range of a glyph's data inside "glyf"; empty glyphs have length 0.
std::pair<uint32_t, uint32_t> GlyphRange(const FontTables& tables, uint16_t glyph) {
  if (glyph >= tables.glyphCount()) Malformed("glyph index past the location table");
  const uint32_t start = tables.locations[glyph];
  const uint32_t end = tables.locations[glyph + 1u];
  if (end < start || end > tables.glyf->length) Malformed("glyph data outside the glyf table");
  return {start, end - start};
}

// The glyphs of the used characters, with glyph 0 first.
std::vector<uint16_t> SelectGlyphs(const FontTables& tables, std::string_view used, CodePage page) {
  std::vector<uint16_t> glyphs = {0};
  for (size_t i = 0; i < used.size() && i < 256; ++i) {
    if (used[i] != kUsedMark) continue;
    uint32_t code = 0;
    if (tables.symbol) {
      if (i < 32) continue;
      code = kSymbolBase + static_cast<uint32_t>(i);
    } else {
      code = ToUnicode(page, static_cast<uint8_t>(i));
    }
    const int32_t glyph = tables.characterMap.GlyphOf(code);
    if (glyph >= 0) glyphs.push_back(static_cast<uint16_t>(glyph));
  }
  return glyphs;
}

// The component glyphs a composite glyph refers to; none for a simple or
// empty glyph.
std::vector<uint16_t> ComponentsOf(FontData& font, const FontTables& tables, uint16_t glyph) {
  std::vector<uint16_t> components;
  const auto [start, length] = GlyphRange(tables, glyph);
  if (length == 0) return components;
  const std::vector<uint8_t> data = font.Read(uint64_t{tables.glyf->offset} + start, length);
  ByteReader reader(data, kNoFontData);
  const auto contours = static_cast<int16_t>(reader.U16BE());
  if (contours >= 0) return components;
  reader.Skip(8);  // bounding box
  for (;;) {
    const uint16_t flags = reader.U16BE();
    const uint16_t component = reader.U16BE();
    if (component >= tables.glyphCount()) Malformed("component glyph past the location table");
    components.push_back(component);
    if ((flags & kMoreComponents) == 0) break;
    reader.Skip((flags & kArgsAreWords) != 0 ? 4 : 2);
    if ((flags & kHasScale) != 0) {
      reader.Skip(2);
    } else if ((flags & kHasXYScale) != 0) {
      reader.Skip(4);
    } else if ((flags & kHasTwoByTwo) != 0) {
      reader.Skip(8);
    }
  }
  return components;
}

// Adds the components of the composite glyphs among `glyphs`; components of
// components are not followed.
void AddComponents(FontData& font, const FontTables& tables, std::vector<uint16_t>& glyphs) {
  const size_t selected = glyphs.size();
  for (size_t k = 0; k < selected; ++k) {
    for (const uint16_t component : ComponentsOf(font, tables, glyphs[k])) glyphs.push_back(component);
  }
}

// A kept composite glyph that reaches itself through kept glyphs (A uses A,
// or A uses B uses A) would send a font reader round in circles; the glyphs
// that are dropped become empty and end such a chain.
void RefuseComponentCycles(FontData& font, const FontTables& tables, const std::vector<uint16_t>& kept) {
  std::map<uint16_t, std::vector<uint16_t>> uses;
  for (const uint16_t glyph : kept) {
    for (const uint16_t component : ComponentsOf(font, tables, glyph)) {
      if (std::binary_search(kept.begin(), kept.end(), component)) uses[glyph].push_back(component);
    }
  }
  enum class Mark { Unseen, Open, Done };
  std::map<uint16_t, Mark> marks;
  for (const auto& [root, unused] : uses) {
    if (marks[root] != Mark::Unseen) continue;
    // Depth-first, with the path on an explicit stack: glyph and next component.
    std::vector<std::pair<uint16_t, size_t>> path = {{root, 0}};
    marks[root] = Mark::Open;
    while (!path.empty()) {
      auto& [glyph, next] = path.back();
      const auto found = uses.find(glyph);
      if (found == uses.end() || next == found->second.size()) {
        marks[glyph] = Mark::Done;
        path.pop_back();
        continue;
      }
      const uint16_t component = found->second[next++];
      const Mark mark = marks[component];
      if (mark == Mark::Open) Malformed("a composite glyph refers to itself");
      if (mark == Mark::Unseen) {
        marks[component] = Mark::Open;
        path.emplace_back(component, 0);
      }
    }
  }
}

}  // namespace

SubsetPlan PlanSubset(FontData& font, const FontTables& tables, std::string_view used, CodePage page) {
  if (!tables.glyf || tables.glyphCount() == 0) Malformed("the font has no glyphs");
  SubsetPlan plan;
  plan.glyphs = SelectGlyphs(tables, used, page);
  AddComponents(font, tables, plan.glyphs);
  std::sort(plan.glyphs.begin(), plan.glyphs.end());
  plan.glyphs.erase(std::unique(plan.glyphs.begin(), plan.glyphs.end()), plan.glyphs.end());
  RefuseComponentCycles(font, tables, plan.glyphs);

  // New locations: glyphs that are dropped become empty at the running offset.
  plan.newLocations.resize(tables.locations.size());
  uint32_t running = 0;
  size_t next = 0;
  for (size_t g = 0; g < tables.glyphCount(); ++g) {
    plan.newLocations[g] = running;
    if (next < plan.glyphs.size() && plan.glyphs[next] == g) {
      running += PadTo4(GlyphRange(tables, static_cast<uint16_t>(g)).second);
      ++next;
    }
  }
  plan.newLocations.back() = running;
  plan.glyfLength = running;
  if (!tables.longOffsets && running / 2 > 0xFFFF) Malformed("the subset outgrows short glyph offsets");
  return plan;
}

}  // namespace tavinor::pdfhelp

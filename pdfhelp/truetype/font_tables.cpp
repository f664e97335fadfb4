/*
 * Parses a single TrueType font, but not a collection, through FontData. Reading the table
 * directory keeps only the ten tables a subset needs, and the Windows cmap's format 4 subtable is
 * turned into a CharacterMap lookup. With glyphs requested, the offset format is taken from
 * "head", the "loca" offsets are read, and the glyph count in "maxp" is checked against "loca" and
 * "hmtx". Every read goes through ByteReader or FontData with kNoFontData, so bad data surfaces as
 * -666.
 */
#include "pdfhelp/truetype/font_tables.h"

#include <algorithm>
#include <cstring>

#include "pdfhelp/failure.h"
#include "pdfhelp/files/byte_reader.h"

namespace tavinor::pdfhelp {
namespace {

// Directory entries with any other tag are dropped. Because TableEntry::Is compares exactly four
// bytes, "cvt " keeps its trailing space.
constexpr std::array<const char*, 10> kKeptTags = {"head", "hhea", "loca", "maxp", "cvt ",
                                                   "prep", "glyf", "hmtx", "fpgm", "cmap"};
constexpr uint32_t kCollectionTag = 0x74746366;  // "ttcf"
// These are the byte offsets of indexToLocFormat in "head", numGlyphs in "maxp" and
// numberOfHMetrics in "hhea".
constexpr size_t kHeadIndexToLocFormat = 50;
constexpr uint32_t kMaxpNumGlyphs = 4;
constexpr uint32_t kHheaNumberOfHMetrics = 34;
constexpr uint16_t kPlatformWindows = 3;
constexpr uint16_t kEncodingSymbol = 0;
constexpr uint16_t kEncodingUnicodeBmp = 1;

[[noreturn]] void Malformed(const std::string& what) { throw Failure(kNoFontData, what); }

std::vector<TableEntry> ReadDirectory(FontData& font) {
  // This is the 12-byte offset table; only its version and table count are used.
  std::vector<uint8_t> header = font.Read(0, 12);
  ByteReader reader(header, kNoFontData);
  const uint32_t version = reader.U32BE();
  if (version == kCollectionTag) Malformed("font collections are not supported");
  const uint16_t count = reader.U16BE();
  // Each directory record is 16 bytes: tag, checksum, offset and length.
  std::vector<uint8_t> directory = font.Read(12, uint64_t{count} * 16);
  ByteReader entries(directory, kNoFontData);
  std::vector<TableEntry> kept;
  for (uint16_t i = 0; i < count; ++i) {
    TableEntry entry;
    const auto tag = entries.Bytes(4);
    std::copy(tag.begin(), tag.end(), entry.tag.begin());
    entry.checksum = entries.U32BE();
    entry.offset = entries.U32BE();
    entry.length = entries.U32BE();
    const bool wanted = std::any_of(kKeptTags.begin(), kKeptTags.end(), [&](const char* t) { return entry.Is(t); });
    if (!wanted) continue;
    // The sum is taken in 64 bits so it cannot wrap. For example, offset 0xFFFFFFF0 with length
    // 0x20 fails here instead of passing as 0x10.
    if (uint64_t{entry.offset} + entry.length > font.size()) Malformed("a table lies past the end of the font");
    kept.push_back(entry);
  }
  return kept;
}

// A tag listed twice is kept twice, and this returns the first entry.
const TableEntry* Find(const std::vector<TableEntry>& tables, const char* tag) {
  for (const TableEntry& entry : tables) {
    if (entry.Is(tag)) return &entry;
  }
  return nullptr;
}

// A subtable that a cmap record names must lie inside the table: the subset
// copies the cmap unchanged, and a font reader reads every subtable.
void CheckSubtable(ByteReader reader, uint32_t offset) {
  // The reader is taken by value, so seeking here leaves the caller's place in the record list
  // where it was.
  reader.Seek(offset);
  const uint16_t format = reader.U16BE();
  uint32_t length = 0;
  // Formats 8, 10, 12 and 13 put a reserved word and a 32-bit length after the format. Format 14
  // has a 32-bit length right after it. The others have a 16-bit length.
  if (format == 8 || format == 10 || format == 12 || format == 13) {
    reader.Skip(2);  // reserved
    length = reader.U32BE();
  } else if (format == 14) {
    length = reader.U32BE();
  } else {
    length = reader.U16BE();
  }
  // For example, in a 100-byte table a subtable at offset 90 claiming 20 bytes fails, since 20 >
  // 10.
  if (length > reader.size() - offset) Malformed("a cmap subtable lies past the end of the table");
}

// The format 4 subtable of the Windows cmap; the last Windows record with a
// symbol or Unicode BMP encoding decides. A (3,10) record for the full
// Unicode range is passed over, since it never hides the BMP map.
void ReadCharacterMap(FontData& font, const TableEntry& cmap, FontTables& tables) {
  std::vector<uint8_t> bytes = font.Read(cmap.offset, cmap.length);
  ByteReader reader(bytes, kNoFontData);
  reader.Skip(2);  // version
  const uint16_t records = reader.U16BE();
  std::optional<uint32_t> subtable;
  for (uint16_t i = 0; i < records; ++i) {
    const uint16_t platform = reader.U16BE();
    const uint16_t encoding = reader.U16BE();
    const uint32_t offset = reader.U32BE();
    // Every record's subtable is bounds-checked, not only the one chosen.
    CheckSubtable(reader, offset);
    // A later matching record overwrites an earlier one, and the symbol flag changes with it.
    if (platform == kPlatformWindows && (encoding == kEncodingSymbol || encoding == kEncodingUnicodeBmp)) {
      tables.symbol = encoding == kEncodingSymbol;
      subtable = offset;
    }
  }
  if (!subtable) return;
  reader.Seek(*subtable);
  if (reader.U16BE() != 4) return;  // not format 4: an empty map
  const uint16_t length = reader.U16BE();
  reader.Seek(*subtable);
  // format4 covers only the subtable's stated length, so any read beyond it fails with -666.
  ByteReader format4(reader.Bytes(length), kNoFontData);
  format4.Skip(6);  // format, length, language
  // The field stores twice the segment count.
  const uint16_t segCount = format4.U16BE() / 2;
  format4.Skip(6);  // search range, entry selector, range shift
  std::vector<uint16_t> ends(segCount), starts(segCount), deltas(segCount), rangeOffsets(segCount);
  for (auto& v : ends) v = format4.U16BE();
  format4.Skip(2);  // reserved
  for (auto& v : starts) v = format4.U16BE();
  for (auto& v : deltas) v = format4.U16BE();  // arithmetic is mod 65536
  for (auto& v : rangeOffsets) v = format4.U16BE();
  // The glyph id array fills what is left after 8 fixed words and four arrays of segCount words.
  // For example, length 64 with 4 segments gives 32 - 8 - 16 = 8 ids.
  const long glyphWords = long{length} / 2 - 8 - 4 * long{segCount};
  std::vector<uint16_t> glyphIds(static_cast<size_t>(std::max(0L, glyphWords)));
  for (auto& v : glyphIds) v = format4.U16BE();
  tables.characterMap = CharacterMap(std::move(ends), std::move(starts), std::move(deltas),
                                     std::move(rangeOffsets), std::move(glyphIds));
}

// The 2-byte field at offset in a table.
uint16_t U16At(FontData& font, const TableEntry& table, uint32_t offset) {
  // Testing length < 2 first keeps table.length - 2 from wrapping.
  if (table.length < 2 || offset > table.length - 2) Malformed("a table is too short for its fields");
  const std::vector<uint8_t> bytes = font.Read(uint64_t{table.offset} + offset, 2);
  return ByteReader(bytes, kNoFontData).U16BE();
}

// The glyph count of "maxp" must agree with the location table and the
// horizontal metrics, which the subset keeps as they are: a font reader takes
// the count from "maxp" and reads that many entries from each.
void CheckGlyphCount(FontData& font, const FontTables& tables) {
  const TableEntry* maxp = Find(tables.kept, "maxp");
  if (maxp == nullptr) Malformed("the font has no maxp table");
  const uint32_t glyphs = U16At(font, *maxp, kMaxpNumGlyphs);
  // Glyph i spans locations[i] to locations[i+1], so n glyphs need n + 1 entries. For example, 10
  // glyphs need 11.
  if (glyphs == 0 || tables.locations.size() < glyphs + 1) {
    Malformed("maxp counts more glyphs than the location table holds");
  }
  const TableEntry* hhea = Find(tables.kept, "hhea");
  const TableEntry* hmtx = Find(tables.kept, "hmtx");
  // Without "hhea" or "hmtx" the metrics check is skipped.
  if (hhea == nullptr || hmtx == nullptr) return;
  const uint32_t longMetrics = std::min<uint32_t>(U16At(font, *hhea, kHheaNumberOfHMetrics), glyphs);
  if (longMetrics == 0) Malformed("hhea counts no horizontal metrics");
  // "hmtx" holds longMetrics 4-byte records followed by a 2-byte bearing for each remaining glyph.
  // For example, 10 glyphs with 3 long metrics need 12 + 14 = 26 bytes.
  if (uint64_t{hmtx->length} < 4 * longMetrics + 2 * (glyphs - longMetrics)) {
    Malformed("maxp counts more glyphs than the horizontal metrics hold");
  }
}

void ReadLocations(FontData& font, const TableEntry& loca, FontTables& tables) {
  std::vector<uint8_t> bytes = font.Read(loca.offset, loca.length);
  ByteReader reader(bytes, kNoFontData);
  // Entries are 4 bytes in long format and 2 bytes in short. Short entries store half the offset,
  // hence the doubling below.
  const size_t count = tables.longOffsets ? loca.length / 4 : loca.length / 2;
  if (count == 0) Malformed("empty location table");
  tables.locations.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    tables.locations.push_back(tables.longOffsets ? reader.U32BE() : uint32_t{reader.U16BE()} * 2);
  }
}

}  // namespace

CharacterMap::CharacterMap(std::vector<uint16_t> ends, std::vector<uint16_t> starts, std::vector<uint16_t> deltas,
                           std::vector<uint16_t> rangeOffsets, std::vector<uint16_t> glyphIds)
    : ends_(std::move(ends)),
      starts_(std::move(starts)),
      deltas_(std::move(deltas)),
      rangeOffsets_(std::move(rangeOffsets)),
      glyphIds_(std::move(glyphIds)) {}

// Returns -1 for a code in no segment and for 0xFFFF and above. A segment with a zero range offset
// maps directly by adding the delta mod 65536.
int32_t CharacterMap::GlyphOf(uint32_t code) const {
  if (code >= 0xFFFF) return -1;
  const size_t segCount = ends_.size();
  for (size_t seg = 0; seg < segCount; ++seg) {
    if (code < starts_[seg] || code > ends_[seg]) continue;
    if (rangeOffsets_[seg] == 0) return static_cast<int32_t>((code + deltas_[seg]) & 0xFFFF);
    // The range offset counts bytes from this segment's own slot in the range-offset array, and
    // the glyph id array follows that array. Subtracting the slots remaining gives the index. For
    // example, with 2 segments, segment 0, offset 4 and code equal to start: 2 + 0 - 2 = 0.
    const long index = long{rangeOffsets_[seg]} / 2 + long(code - starts_[seg]) - long(segCount - seg);
    if (index < 0 || index >= static_cast<long>(glyphIds_.size())) Malformed("cmap lookup past its table");
    const uint32_t glyph = glyphIds_[static_cast<size_t>(index)];
    // Glyph 0, the missing glyph, is returned as is; any other id gets the delta.
    return static_cast<int32_t>(glyph == 0 ? 0 : (glyph + deltas_[seg]) & 0xFFFF);
  }
  return -1;
}

bool TableEntry::Is(const char* name) const { return std::memcmp(tag.data(), name, 4) == 0; }

FontTables ReadFontTables(FontData& font, bool withGlyphs) {
  FontTables tables;
  tables.kept = ReadDirectory(font);
  // A font without "cmap" keeps the default map and symbol flag.
  if (const TableEntry* cmap = Find(tables.kept, "cmap")) ReadCharacterMap(font, *cmap, tables);
  if (!withGlyphs) return tables;

  // "head" is read before "loca" whatever the directory order, for the offset format.
  const TableEntry* head = Find(tables.kept, "head");
  const TableEntry* loca = Find(tables.kept, "loca");
  const TableEntry* glyf = Find(tables.kept, "glyf");
  if (head == nullptr || loca == nullptr || glyf == nullptr) Malformed("not a TrueType outline font");
  std::vector<uint8_t> headBytes = font.Read(head->offset, head->length);
  ByteReader headReader(headBytes, kNoFontData);
  headReader.Seek(kHeadIndexToLocFormat);
  // A non-zero indexToLocFormat means 32-bit "loca" entries.
  tables.longOffsets = headReader.U16BE() != 0;
  tables.glyf = *glyf;
  ReadLocations(font, *loca, tables);
  // This must follow ReadLocations, since it compares the "maxp" count with the locations just
  // read.
  CheckGlyphCount(font, tables);
  return tables;
}

}  // namespace tavinor::pdfhelp

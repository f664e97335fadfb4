/*
 * Writes a TrueType subset in one forward pass. WriteDirectory emits the offset table and a
 * directory whose offsets come from the lengths each table will have in the subset. WriteSubset
 * then writes the kept tables in that same order, rebuilding "glyf" from the plan's glyphs and
 * "loca" from its new locations and copying every other table unchanged. Writer counts the bytes
 * written, so each table can be padded to 4 and the real offsets match the ones the directory
 * predicted.
 */
#include "pdfhelp/truetype/subset_writer.h"

#include <array>
#include <bit>
#include <vector>

#include "pdfhelp/failure.h"
#include "pdfhelp/files/file.h"

namespace tavinor::pdfhelp {
namespace {

constexpr uint32_t kTrueTypeVersion = 0x00010000;
// Padding to a multiple of 4 never needs more than 3 bytes.
constexpr std::array<uint8_t, 3> kZeros = {0, 0, 0};

// Writes the low 16 bits big-endian and drops any higher bits, which is why Put32 can pass value
// >> 16 unmasked.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

// A file being written, with the count of bytes so far for the padding.
class Writer {
 public:
  explicit Writer(File& file) : file_(file) {}
  void Write(std::span<const uint8_t> bytes) {
    file_.Write(bytes, kNoFontData);
    written_ += bytes.size();
  }
  void CopyFrom(FontData& font, uint64_t offset, uint32_t length) {
    font.CopyTo(file_, offset, length, kNoFontData);
    written_ += length;
  }
  // For example, after 13 bytes it writes (4 - 1) % 4 = 3 zeros; after 16 bytes it writes none.
  void PadTo4() { Write(std::span<const uint8_t>(kZeros.data(), static_cast<size_t>((4 - written_ % 4) % 4))); }
  uint64_t written() const { return written_; }

 private:
  File& file_;
  uint64_t written_ = 0;
};

uint32_t LengthInSubset(const TableEntry& table, const FontTables& tables, const SubsetPlan& plan) {
  if (table.Is("glyf")) return plan.glyfLength;
  // For example, 101 locations become 202 bytes with short offsets or 404 bytes with long ones.
  if (table.Is("loca")) return static_cast<uint32_t>(plan.newLocations.size() * (tables.longOffsets ? 4 : 2));
  return table.length;
}

// Offset table and directory; checksums are the source font's.
void WriteDirectory(Writer& writer, const FontTables& tables, const SubsetPlan& plan) {
  const auto count = static_cast<uint32_t>(tables.kept.size());
  // For example, 9 tables give power 8, searchRange 128, entrySelector 3 and rangeShift 144 - 128
  // = 16.
  const uint32_t power = count == 0 ? 0 : std::bit_floor(count);
  const uint32_t searchRange = 16 * power;
  const uint32_t entrySelector = power == 0 ? 0 : static_cast<uint32_t>(std::bit_width(power) - 1);
  std::vector<uint8_t> header;
  Put32(header, kTrueTypeVersion);
  Put16(header, count);
  Put16(header, searchRange);
  Put16(header, entrySelector);
  Put16(header, 16 * count - searchRange);
  // Tables start after the 12-byte offset table and one 16-byte entry per table; that sum is
  // already a multiple of 4.
  uint32_t offset = 12 + 16 * count;
  for (const TableEntry& table : tables.kept) {
    header.insert(header.end(), table.tag.begin(), table.tag.end());
    Put32(header, table.checksum);
    Put32(header, offset);
    const uint32_t length = LengthInSubset(table, tables, plan);
    Put32(header, length);
    // Advances by the padded length because WriteSubset pads each table the same way.
    offset += PadTo4(length);
  }
  writer.Write(header);
}

void WriteGlyphs(Writer& writer, FontData& font, const FontTables& tables, const SubsetPlan& plan) {
  for (const uint16_t glyph : plan.glyphs) {
    const uint32_t start = tables.locations[glyph];
    const uint32_t length = tables.locations[glyph + 1u] - start;
    writer.CopyFrom(font, uint64_t{tables.glyf->offset} + start, length);
    // Pads each glyph the way PlanSubset counted it, so the bytes line up with newLocations.
    writer.PadTo4();
  }
}

void WriteLocations(Writer& writer, const FontTables& tables, const SubsetPlan& plan) {
  std::vector<uint8_t> bytes;
  bytes.reserve(plan.newLocations.size() * 4);
  for (const uint32_t location : plan.newLocations) {
    if (tables.longOffsets) {
      Put32(bytes, location);
    } else {
      // Short offsets hold half the byte offset, for example 1000 becomes 500. Padding each glyph
      // to 4 keeps every offset even.
      Put16(bytes, location / 2);
    }
  }
  writer.Write(bytes);
}

}  // namespace

uint64_t WriteSubset(FontData& font, const FontTables& tables, const SubsetPlan& plan, const std::string& path) {
  File file = File::Create(path);
  // An uncreatable file gives 0 instead of an exception.
  if (!file.isOpen()) return 0;
  Writer writer(file);
  WriteDirectory(writer, tables, plan);
  for (const TableEntry& table : tables.kept) {
    if (table.Is("glyf")) {
      WriteGlyphs(writer, font, tables, plan);
    } else if (table.Is("loca")) {
      WriteLocations(writer, tables, plan);
    } else {
      writer.CopyFrom(font, table.offset, table.length);
    }
    writer.PadTo4();
  }
  // Closing can also fail, and it reports with the same kNoFontData failure as writing.
  file.Close(kNoFontData);
  // This is the total size of the file, padding included.
  return writer.written();
}

}  // namespace tavinor::pdfhelp

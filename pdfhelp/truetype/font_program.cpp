/*
 * Realises a font for the current screen and answers one request type per call. Metrics and widths
 * are converted from screen pixels to thousandths of an inch. The descriptor flag comes from the
 * font's cmap encoding. For a subset, the tables are parsed, the subset is planned and written to
 * subsetPath, and that file is read back for compression. For the whole font, the font file itself
 * is compressed. In both embedding cases WriteCompressed writes the tail of the stream dictionary,
 * then the deflated bytes, to outputPath.
 */
#include "pdfhelp/truetype/font_program.h"

#include <array>
#include <limits>

#include <zlib.h>

#include "pdfhelp/failure.h"
#include "pdfhelp/files/deflater.h"
#include "pdfhelp/files/file.h"
#include "pdfhelp/fonts/realized_font.h"
#include "pdfhelp/fonts/screen.h"
#include "pdfhelp/truetype/font_data.h"
#include "pdfhelp/truetype/font_tables.h"
#include "pdfhelp/truetype/subset_plan.h"
#include "pdfhelp/truetype/subset_writer.h"

namespace tavinor::pdfhelp {
namespace {

constexpr int kTypeMetrics = 1;
constexpr int kTypeDescriptorFlag = 7;
constexpr int kTypeSubset = 8;
constexpr int kTypeWholeFont = 9;
constexpr int kFlagSymbolic = 4;
constexpr int kFlagNonsymbolic = 32;
// Uncompressed bytes are read from the source in 2000-byte blocks.
constexpr size_t kReadBlock = 2000;
constexpr size_t kDeflateOutput = 3000;

// The compressed length is returned as a 32-bit int, so anything larger is reported as bad font
// data rather than truncated.
int Checked(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) throw Failure(kNoFontData, "font program too large");
  return static_cast<int>(value);
}

// Writes the end of the font file stream's dictionary and the deflated data
// of `length` bytes read from `source` at `offset`; returns the compressed length.
int WriteCompressed(const std::string& outputPath, File& source, uint64_t length) {
  // The compressor starts before the output is created, so a compressor that
  // cannot start leaves no file behind.
  File out;
  Deflater deflater(out, kDeflateOutput, kNoFontData);
  out = File::Create(outputPath);
  if (!out.isOpen()) throw Failure(kNoFontData, "cannot create the output file");
  // Length1 records the uncompressed length; the compressed length is only known at the end and is
  // returned instead.
  out.Write("/Filter /FlateDecode\n/Length1 " + std::to_string(length) + "\n>>\nstream\n", kNoFontData);

  if (!source.Seek(0)) throw Failure(kNoFontData, "cannot read the font data");
  std::array<uint8_t, kReadBlock> block{};
  uint64_t left = length;
  // Every block but the last goes to Flush; the last goes to Finish, which must report
  // Z_STREAM_END. For example, 4500 bytes go as 2000 flushed, 2000 flushed, then 500 finished.
  do {
    const size_t part = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
    if (source.Read(block.data(), part) != part) throw Failure(kNoFontData, "cannot read the font data");
    left -= part;
    const std::span<const uint8_t> data(block.data(), part);
    if (left > 0) {
      const int status = deflater.Flush(data);
      if (status < 0) throw Failure(status, "compression failed");
    } else {
      const int status = deflater.Finish(data);
      if (status < 0) throw Failure(status, "compression failed");
      if (status != Z_STREAM_END) throw Failure(kStreamNotEnded, "the compressed stream did not end");
    }
  } while (left > 0);
  const int ended = deflater.End();
  if (ended < 0) throw Failure(ended, "the compressor could not end");
  out.Close(kNoFontData);
  // This returns the deflater's count of compressed bytes written, which callers pass back to the
  // host as the result.
  return Checked(deflater.written());
}

FontProgramResult Metrics(const RealizedFont& font, const Screen& screen) {
  const TextMetrics metrics = font.Metrics();
  const int ppi = screen.pixelsPerInch;
  // Pixels are scaled to thousandths of an inch with integer division. For example, 16 pixels at
  // 96 ppi gives 16000 / 96 = 166.
  return {0,
          {metrics.height * 1000 / ppi, metrics.externalLeading * 1000 / ppi, metrics.ascent * 1000 / ppi,
           metrics.firstChar, metrics.lastChar}};
}

FontProgramResult Widths(const RealizedFont& font, const Screen& screen) {
  const TextMetrics metrics = font.Metrics();
  FontProgramResult result;
  // A firstChar of 0 or below yields no widths at all. Otherwise there is one width per code up to
  // lastChar.
  for (int code = metrics.firstChar; code <= metrics.lastChar && code > 0; ++code) {
    result.values.push_back(font.AdvancePixels(static_cast<uint8_t>(code)) * 1000 / screen.pixelsPerInch);
  }
  return result;
}

}  // namespace

FontProgramResult GetFontParameters(const FontProgramRequest& request) {
  // The screen is measured once, so the font request and the pixel scaling use the same
  // resolution.
  const Screen screen = CurrentScreen();
  const RealizedFont font(MakeFontRequest(screen, request.face, request.size, request.bold, request.italic));
  switch (request.type) {
    case kTypeMetrics:
      return Metrics(font, screen);
    case kTypeDescriptorFlag: {
      FontData data(font.FilePath());
      // Without glyphs only the directory and cmap are parsed. The flag follows the encoding of
      // the chosen Windows cmap record.
      const FontTables tables = ReadFontTables(data, false);
      return {tables.symbol ? kFlagSymbolic : kFlagNonsymbolic, {}};
    }
    case kTypeSubset: {
      FontData data(font.FilePath());
      const FontTables tables = ReadFontTables(data, true);
      // The tables are parsed before the embedding check. A malformed font therefore yields -666
      // even when embedding is also forbidden.
      if (font.EmbeddingForbidden()) throw Failure(kEmbeddingForbidden, "the font may not be embedded");
      // Any code page other than 1250 is treated as 1252.
      const CodePage page = request.codePage == 1250 ? CodePage::Windows1250 : CodePage::Windows1252;
      const SubsetPlan plan = PlanSubset(data, tables, request.used, page);
      const uint64_t length = WriteSubset(data, tables, plan, request.subsetPath);
      if (length == 0) throw Failure(kNoFontData, "the subset file cannot be created");
      File subset = File::OpenForReading(request.subsetPath);
      if (!subset.isOpen()) throw Failure(kNoFontData, "cannot read the subset file back");
      // The subset is reread from disk from its start and compressed into outputPath.
      return {WriteCompressed(request.outputPath, subset, length), {}};
    }
    case kTypeWholeFont: {
      if (font.EmbeddingForbidden()) throw Failure(kEmbeddingForbidden, "the font may not be embedded");
      File whole = File::OpenForReading(font.FilePath());
      // A font file that cannot be opened, is empty, or has no known size is reported as missing
      // font data.
      const int64_t length = whole.isOpen() ? whole.Size() : 0;
      if (length <= 0) throw Failure(kNoFontData, "no font data");
      return {WriteCompressed(request.outputPath, whole, static_cast<uint64_t>(length)), {}};
    }
    default:
      return Widths(font, screen);
  }
}

int CheckFontFace(const std::string& face) {
  // Realising the font is the whole check; the return is reached only if construction does not
  // throw.
  const RealizedFont font(MakeFontRequest(CurrentScreen(), face, 10, false, false));
  return 0;
}

}  // namespace tavinor::pdfhelp

#include "pdfhelp/fonts/realized_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pdfhelp/failure.h"
#include "pdfhelp/text/code_page.h"
#include "platform/values/text.h"

namespace tavinor::pdfhelp {
namespace {

constexpr size_t kMaxFaceName = 31;
// Sizes beyond what a font rasteriser takes are refused rather than wrapped.
constexpr int64_t kMaxPixelHeight = 16384;
// A logical font of height 0 means the default size (12 points on the screen).
constexpr int kDefaultPixelHeight = 16;

struct FontFile {
  std::string path;
  int index = 0;
};

// Family names the way fontconfig compares them: ignoring case and blanks.
bool SameFamily(const char* a, const char* b) {
  const auto next = [](const char*& p) {
    while (*p == ' ') ++p;
    const char c = *p;
    if (c != '\0') ++p;
    return AsciiLower(c);
  };
  for (;;) {
    const char x = next(a);
    const char y = next(b);
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// The families the request names with a strong binding: the face itself and
// the metric-compatible families fontconfig puts in its place ("Arial" gives
// "Liberation Sans"). The generic fallbacks it appends are weakly bound.
std::vector<std::string> RequestedFamilies(const FcPattern* pattern) {
  std::vector<std::string> families;
  FcValue value;
  FcValueBinding binding = FcValueBindingWeak;
  for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (value.type == FcTypeString && binding != FcValueBindingWeak) {
      families.emplace_back(reinterpret_cast<const char*>(value.u.s));
    }
  }
  return families;
}

bool HasFamily(const FcPattern* match, const std::vector<std::string>& families) {
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    for (const std::string& wanted : families) {
      if (SameFamily(reinterpret_cast<const char*>(family), wanted.c_str())) return true;
    }
  }
  return false;
}

// The font file fontconfig picks for the request. The screen's families hold
// four styles (regular, bold, italic, bold italic), so weight 100 asks for the
// regular face, not a thin one. A face that is not installed is refused, not
// replaced by the system's fallback font; an empty face name takes the default.
FontFile MatchFont(const FontRequest& request) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) throw Failure(-1, "fontconfig cannot make a pattern");
  const std::string family = Windows1252ToUtf8(request.face, UndefinedBytes::AsReplacement);
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, request.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  const std::vector<std::string> families = RequestedFamilies(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) throw Failure(-1, "no font matches the face name");
  if (!family.empty() && !HasFamily(match, families)) {
    FcPatternDestroy(match);
    throw Failure(-1, "no installed font has the face name " + family);
  }
  FontFile file;
  FcChar8* path = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
    file.path = reinterpret_cast<const char*>(path);
  }
  FcPatternGetInteger(match, FC_INDEX, 0, &file.index);
  FcPatternDestroy(match);
  if (file.path.empty()) throw Failure(-1, "the matching font has no file");
  return file;
}

int Scale(int64_t units, int ppem, int unitsPerEm) {
  const int64_t scaled = units * ppem;
  const int64_t half = unitsPerEm / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / unitsPerEm : -((-scaled + half) / unitsPerEm));
}

}  // namespace

FontRequest MakeFontRequest(const Screen& screen, std::string_view face, int size, bool bold, bool italic) {
  FontRequest request;
  const int64_t height = -(int64_t{screen.pixelsPerInch} * size * 10 / 720);
  request.height = static_cast<int>(std::clamp<int64_t>(height, -kMaxPixelHeight - 1, kMaxPixelHeight + 1));
  request.weight = bold ? 700 : 100;
  request.italic = italic;
  request.face = std::string(face.substr(0, std::min(face.size(), kMaxFaceName)));
  return request;
}

struct RealizedFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string path;
  int ppem = 0;
  bool symbol = false;

  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  FT_UInt GlyphOf(uint8_t b) const {
    const FT_ULong code = symbol ? 0xF000u + b : ToUnicode(CodePage::Windows1252, b);
    if (code == 0) return 0;
    return FT_Get_Char_Index(face, code);
  }
};

RealizedFont::RealizedFont(const FontRequest& request) : impl_(std::make_unique<Impl>()) {
  int64_t ppem = request.height < 0 ? -int64_t{request.height} : request.height;
  if (ppem == 0) ppem = kDefaultPixelHeight;
  if (ppem > kMaxPixelHeight) throw Failure(-1, "font size out of range");
  impl_->ppem = static_cast<int>(ppem);
  const FontFile file = MatchFont(request);
  impl_->path = file.path;
  if (FT_Init_FreeType(&impl_->library) != 0) throw Failure(-1, "FreeType cannot start");
  if (FT_New_Face(impl_->library, file.path.c_str(), file.index, &impl_->face) != 0) {
    throw Failure(-1, "FreeType cannot load " + file.path);
  }
  if (!FT_IS_SCALABLE(impl_->face) || impl_->face->units_per_EM == 0) {
    throw Failure(-1, "the font is not scalable");
  }
  // A font without a Unicode map but with a symbol map is a symbol font: its
  // characters sit at 0xF000 + byte.
  if (FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE) != 0 &&
      FT_Select_Charmap(impl_->face, FT_ENCODING_MS_SYMBOL) == 0) {
    impl_->symbol = true;
  }
}

RealizedFont::~RealizedFont() = default;

TextMetrics RealizedFont::Metrics() const {
  const FT_Face face = impl_->face;
  const int upem = face->units_per_EM;
  const int ppem = impl_->ppem;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  int64_t ascentUnits = face->ascender;
  int64_t descentUnits = -int64_t{face->descender};
  int64_t lineGap = hhea != nullptr ? hhea->Line_Gap : 0;
  if (os2 != nullptr && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
    ascentUnits = os2->usWinAscent;
    descentUnits = os2->usWinDescent;
  }
  TextMetrics metrics;
  metrics.ascent = Scale(ascentUnits, ppem, upem);
  metrics.descent = Scale(descentUnits, ppem, upem);
  metrics.height = metrics.ascent + metrics.descent;
  if (hhea != nullptr) {
    // The line gap the Windows metrics do not already hold.
    const int64_t hheaHeight = int64_t{hhea->Ascender} - hhea->Descender;
    const int64_t extra = lineGap - ((ascentUnits + descentUnits) - hheaHeight);
    metrics.externalLeading = std::max(0, Scale(extra, ppem, upem));
  }
  // First and last character: the lowest and highest byte the font can show.
  metrics.firstChar = 0;
  metrics.lastChar = 0;
  for (int b = impl_->symbol ? 32 : 1; b < 256; ++b) {
    if (impl_->GlyphOf(static_cast<uint8_t>(b)) != 0) {
      if (metrics.firstChar == 0) metrics.firstChar = b;
      metrics.lastChar = b;
    }
  }
  return metrics;
}

int RealizedFont::AdvancePixels(uint8_t b) const {
  const FT_UInt glyph = impl_->GlyphOf(b);
  if (glyph == 0 && b < 32) return 0;
  FT_Fixed advance = 0;
  if (FT_Get_Advance(impl_->face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) {
    throw Failure(-1, "the font has no width for a character");
  }
  return Scale(advance, impl_->ppem, impl_->face->units_per_EM);
}

uint16_t RealizedFont::EmbeddingType() const { return FT_Get_FSType_Flags(impl_->face); }

bool RealizedFont::EmbeddingForbidden() const {
  // Bits 0-3 are exclusive usage levels; when several are set the least
  // restrictive one applies, so only a lone restricted-license bit forbids.
  const uint16_t usage = EmbeddingType() & 0x000F;
  return (usage & 0x0002) != 0 && (usage & 0x000C) == 0;
}

const std::string& RealizedFont::FilePath() const { return impl_->path; }

}  // namespace tavinor::pdfhelp

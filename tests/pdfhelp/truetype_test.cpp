// Font metrics, widths, the descriptor flag, whole fonts and subsets. Subsets
// are checked by fontTools (check_subset.py), independently of the library.

#include <gtest/gtest.h>

#include <string>

#include "pdfhelp/failure.h"
#include "pdfhelp/fonts/realized_font.h"
#include "pdfhelp/scrivel.h"
#include "pdfhelp/truetype/font_data.h"
#include "pdfhelp/truetype/font_tables.h"
#include "pdfhelp/truetype/subset_plan.h"
#include "pdfhelp/truetype/subset_writer.h"
#include "tests/pdfhelp/test_support.h"

namespace tavinor::pdfhelp::testing {
namespace {

const bool kFixtureFonts = (UseFixtureFonts(), true);

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// A used-character table with "!" at the bytes of `text`.
std::string Used(const std::string& text) {
  std::string used(256, ' ');
  for (const char c : text) used[static_cast<unsigned char>(c)] = '!';
  return used;
}

struct Embedded {
  int result = 0;
  std::string prefix;  // the dictionary tail up to "stream\n"
  Bytes data;          // inflated stream data
  int compressed = 0;  // bytes of stream data in the file
};

Embedded Embed(TempDir& dir, const char* face, int type, const std::string& used, int codePage = 1252) {
  int values[300] = {};
  Embedded e;
  e.result = getFParam(dir.Path("stream").c_str(), face, 72, 0, 0, type, values, used.c_str(), codePage,
                       dir.Path("subset.ttf").c_str());
  if (e.result < 0) return e;
  const Bytes file = ReadFile(dir.Path("stream"));
  const std::string text(file.begin(), file.end());
  const size_t end = text.find("stream\n");
  if (end == std::string::npos) return e;
  e.prefix = text.substr(0, end + 7);
  const Bytes deflated(file.begin() + static_cast<std::ptrdiff_t>(end + 7), file.end());
  e.compressed = static_cast<int>(deflated.size());
  e.data = Inflate(deflated);
  return e;
}

std::string Prefix(size_t length) {
  return "/Filter /FlateDecode\n/Length1 " + std::to_string(length) + "\n>>\nstream\n";
}

std::string CheckSubset(const std::string& subset, const std::string& source, const std::string& kept) {
  return RunCommand(std::string(PDFHELP_PYTHON) + " " + PDFHELP_CHECK_SUBSET + " " + subset + " " + source + " " +
                    kept + " 2>&1");
}

TEST(FontSubset, CheckedByFontTools) {
  const struct {
    const char* name;
    const char* face;
    std::string source;
    std::string text;  // Windows-1252
    int codePage;
    std::string kept;  // glyph names expected to keep their data
  } cases[] = {
      {"short loca, composite with a component of its own", "Liberation Sans", kLiberation, "Hi\xC4", 1252,
       ".notdef H i Adieresis A glyph578"},
      // DejaVu's last Windows cmap record is (3,10) format 12; the (3,1)
      // map still decides, so the glyphs are there.
      {"long loca, (3,10) record after (3,1)", "DejaVu Sans", kDejaVu, "H\xE9\x80", 1252,
       ".notdef H eacute e acute Euro"},
      {"no character used keeps glyph 0 alone", "DejaVu Sans", kDejaVu, "", 1252, ".notdef"},
      {"components of components are not followed", "Scrivel Composite Test",
       FixtureFont("composite.ttf"), "B", 1252, ".notdef twice acuted acute"},
      {"code page 1250 maps byte A5 to U+0104", "Scrivel Composite Test", FixtureFont("composite.ttf"),
       "A\xA5", 1250, ".notdef A base"},
      {"code page 1252 maps byte A5 to the yen sign", "Scrivel Composite Test",
       FixtureFont("composite.ttf"), "A\xA5", 1252, ".notdef A"},
      {"code page 0 behaves as 1252", "Scrivel Composite Test", FixtureFont("composite.ttf"), "A\xA5",
       0, ".notdef A"},
      {"symbol font: 0xF000 + byte, bytes below 32 ignored", "Scrivel Symbol Test",
       FixtureFont("symbol.ttf"), "A\x1F", 1252, ".notdef A"},
      {"a component cycle among glyphs the subset drops", "Scrivel Self Reference Test",
       FixtureFont("self_reference.ttf"), "A", 1252, ".notdef A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Embedded e = Embed(dir, c.face, 8, Used(c.text), c.codePage);
    ASSERT_GT(e.result, 0);
    const Bytes subset = ReadFile(dir.Path("subset.ttf"));
    EXPECT_EQ(e.prefix, Prefix(subset.size()));
    EXPECT_EQ(e.compressed, e.result);
    EXPECT_EQ(e.data, subset) << "the stream holds the subset file";
    EXPECT_EQ(CheckSubset(dir.Path("subset.ttf"), c.source, c.kept), "ok\n");
  }
}

TEST(FontSubset, ShortLocaWithOddEntriesIsPadded) {
  // 8 glyphs: 9 two-byte entries, 18 bytes, padded to 20; the next table's
  // offset in the directory follows the padding (check_subset checks all).
  TempDir dir;
  ASSERT_GT(Embed(dir, "Scrivel Composite Test", 8, Used("E")).result, 0);
  const Bytes subset = ReadFile(dir.Path("subset.ttf"));
  const auto u32 = [&](size_t at) {
    return (uint32_t{subset[at]} << 24) | (uint32_t{subset[at + 1]} << 16) | (uint32_t{subset[at + 2]} << 8) |
           subset[at + 3];
  };
  const size_t tables = (size_t{subset[4]} << 8) | subset[5];
  bool found = false;
  for (size_t i = 0; i < tables; ++i) {
    const size_t entry = 12 + 16 * i;
    if (std::string(subset.begin() + static_cast<std::ptrdiff_t>(entry),
                    subset.begin() + static_cast<std::ptrdiff_t>(entry + 4)) != "loca") {
      continue;
    }
    found = true;
    EXPECT_EQ(u32(entry + 12), 18u);
    EXPECT_EQ(subset[u32(entry + 8) + 18], 0);
    EXPECT_EQ(subset[u32(entry + 8) + 19], 0);
    if (i + 1 < tables) {
      EXPECT_EQ(u32(entry + 16 + 8), u32(entry + 8) + 20);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(CheckSubset(dir.Path("subset.ttf"), FixtureFont("composite.ttf"), ".notdef E"), "ok\n");
}

TEST(FontSubset, WholeFontIsTheFontFile) {
  TempDir dir;
  const Embedded e = Embed(dir, "Liberation Sans", 9, Used("x"));
  ASSERT_GT(e.result, 0);
  const Bytes font = ReadFile(kLiberation);
  EXPECT_EQ(e.prefix, Prefix(font.size()));
  EXPECT_EQ(e.compressed, e.result);
  EXPECT_EQ(e.data, font);
}

TEST(FontSubset, Errors) {
  int values[300] = {};
  const struct {
    const char* name;
    const char* face;
    int type;
    std::string used;
    bool subsetFolderExists;
    int expected;
  } cases[] = {
      {"embedding forbidden: subset", "Scrivel Forbidden Test", 8, "A", true, -500},
      {"embedding forbidden: whole font", "Scrivel Forbidden Test", 9, "A", true, -500},
      {"subset file cannot be created", "DejaVu Sans", 8, "A", false, -666},
      // The flag needs no lookup, so only the subset meets the fault.
      {"cmap lookup past its table: flag", "Scrivel Broken Test", 7, "A", true, 32},
      {"cmap lookup past its table: subset", "Scrivel Broken Test", 8, "A", true, -666},
      // Subsets a font reader could not read: a kept composite glyph using
      // itself, two kept composites using each other, a glyph count the
      // location table does not hold, a cmap subtable past the table.
      {"composite glyph using itself", "Scrivel Self Reference Test", 8, "C", true, -666},
      {"composite glyph through a first-level component", "Scrivel Self Reference Test", 8, "B", true, -666},
      {"two composite glyphs using each other", "Scrivel Component Loop Test", 8, "B", true, -666},
      {"maxp counts 65535 glyphs", "Scrivel Glyph Count Test", 8, "A", true, -666},
      {"cmap record past the table", "Scrivel Cmap Offset Test", 8, "A", true, -666},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string subsetPath = dir.Path(c.subsetFolderExists ? "s.ttf" : "no/dir/s.ttf");
    EXPECT_EQ(getFParam(dir.Path("out").c_str(), c.face, 72, 0, 0, c.type, values, Used(c.used).c_str(), 1252,
                        subsetPath.c_str()),
              c.expected);
    if (c.expected < 0) {
      EXPECT_FALSE(FileExists(dir.Path("out"))) << "nothing written";
      EXPECT_FALSE(FileExists(subsetPath)) << "no subset written";
    }
  }
  EXPECT_EQ(getFParam("", "Scrivel Forbidden Test", 72, 0, 0, 1, values, "", 1252, ""), 0)
      << "metrics of a font that may not be embedded are fine";
}

TEST(FontMetrics, DescriptorFlag) {
  int values[8] = {};
  EXPECT_EQ(getFParam("", "DejaVu Sans", 10, 0, 0, 7, values, "", 1252, ""), 32);
  EXPECT_EQ(getFParam("", "Liberation Serif", 10, 1, 1, 7, values, "", 1252, ""), 32);
  EXPECT_EQ(getFParam("", "Scrivel Symbol Test", 10, 0, 0, 7, values, "", 1252, ""), 4);
  // The type uses its low 16 bits.
  EXPECT_EQ(getFParam("", "Scrivel Symbol Test", 10, 0, 0, 0x10007, values, "", 1252, ""), 4);
}

TEST(FontMetrics, MetricsAndWidthsWorkedFromTheTables) {
  // Liberation Sans: 2048 units per em, win ascent 1854, descent 434, line
  // gap 67; at 72 points the em is 96 pixels: ascent 87, descent 20, extra
  // leading round(3.14) = 3; "A" advances 1366 units, 64 pixels.
  int metrics[5] = {};
  ASSERT_EQ(getFParam("", "Liberation Sans", 72, 0, 0, 1, metrics, "", 1252, ""), 0);
  EXPECT_EQ(metrics[0], 107 * 1000 / 96);
  EXPECT_EQ(metrics[1], 3 * 1000 / 96);
  EXPECT_EQ(metrics[2], 87 * 1000 / 96);
  EXPECT_EQ(metrics[3], 32);
  EXPECT_EQ(metrics[4], 255);
  int widths[256] = {};
  ASSERT_EQ(getFParam("", "Liberation Sans", 72, 0, 0, 0, widths, "", 1252, ""), 0);
  EXPECT_EQ(widths['A' - metrics[3]], 64 * 1000 / 96);
  // Arial resolves to its metric twin.
  int arial[256] = {};
  ASSERT_EQ(getFParam("", "Arial", 72, 0, 0, 2, arial, "", 1252, ""), 0);
  EXPECT_EQ(arial['A' - metrics[3]], widths['A' - metrics[3]]);
  // The size uses its low 16 bits.
  int same[5] = {};
  ASSERT_EQ(getFParam("", "Liberation Sans", 0x10000 + 72, 0, 0, 1, same, "", 1252, ""), 0);
  EXPECT_EQ(same[0], metrics[0]);
}

TEST(FontMetrics, FontRequest) {
  const Screen screen;
  const struct {
    int size;
    bool bold;
    int height, weight;
  } cases[] = {{10, false, -13, 100}, {72, true, -96, 700}, {100, false, -133, 100}, {0, false, 0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const FontRequest request = MakeFontRequest(screen, "Arial", c.size, c.bold, true);
    EXPECT_EQ(request.height, c.height);
    EXPECT_EQ(request.weight, c.weight);
    EXPECT_TRUE(request.italic);
  }
  const std::string longName(40, 'x');
  EXPECT_EQ(MakeFontRequest(screen, longName, 10, false, false).face, longName.substr(0, 31));
}

TEST(FontMetrics, OnlyInstalledFacesAreRealised) {
  // A face is realised when fontconfig matches it by family, directly or
  // through the metric-compatible family it names for it; never by the
  // fallback font it offers for a face that is not installed.
  const std::string thirtyOne = "Scrivel Thirty-One Letters Test";
  const struct {
    std::string face;
    bool installed;
  } cases[] = {
      {"DejaVu Sans", true},
      {"Liberation Serif", true},
      {"liberation serif", true},
      {"Arial", true},  // Liberation Sans
      {"Times New Roman", true},  // Liberation Serif
      {thirtyOne, true},
      {thirtyOne + " and more", true},  // cut to 31 characters
      {"", true},  // the default font
      {"No Such Face", false},
      {"Scrivel Thirty-One Letters", false},
      {"A face name that is far longer than thirty-one characters", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    const int expected = c.installed ? 0 : -1;
    EXPECT_EQ(fontsub(c.face.c_str()), expected);
    int values[3 + 3 * 8] = {};
    EXPECT_EQ(ww("abc", c.face.c_str(), 10, 0, 0, 1000, values, 0), c.installed ? 1 : -1);
    int widths[256] = {};
    for (const int type : {0, 1, 7}) {
      const int result = getFParam("", c.face.c_str(), 10, 0, 0, type, widths, "", 1252, "");
      if (c.installed) {
        EXPECT_GE(result, 0) << "type " << type;
      } else {
        EXPECT_EQ(result, -1) << "type " << type;
      }
    }
  }
}

// Fonts with faults the reader must catch: each fails with -666 and never
// reads out of bounds (this corpus also runs under AddressSanitizer).
TEST(FontSubset, MalformedFontsAreRejected) {
  for (const char* name : {"cmap_past_end.ttf", "loca_past_glyf.ttf", "component_past_end.ttf",
                           "directory_past_end.ttf", "truncated.ttf"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    try {
      FontData font(MalformedFont(name));
      const FontTables tables = ReadFontTables(font, true);
      std::string used(256, '!');
      const SubsetPlan plan = PlanSubset(font, tables, used, CodePage::Windows1252);
      WriteSubset(font, tables, plan, dir.Path("subset.ttf"));
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), kNoFontData) << failure.what();
    }
  }
}

}  // namespace
}  // namespace tavinor::pdfhelp::testing

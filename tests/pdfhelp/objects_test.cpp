// The export table, screen measurements, PDF strings and Base64 files.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <set>
#include <sstream>

#include "pdfhelp/scrivel.h"
#include "tests/pdfhelp/test_support.h"

namespace {

using scrivel_test::Bytes;
using scrivel_test::ReadFile;
using scrivel_test::RunCommand;
using scrivel_test::TempDir;
using scrivel_test::WriteFile;

// nm -D --defined-only prints one "address kind name" line per defined dynamic symbol, so each
// third word is an exported name; comparing sets fails on any extra or absent export.
TEST(Exports, OnlyTheEntriesOfTheHeaderAreExported) {
  if (!scrivel_test::HaveTool("nm")) GTEST_SKIP() << "nm is not installed";
  std::istringstream listing(RunCommand("nm -D --defined-only " + scrivel_test::Quote(PDFHELP_LIBRARY)));
  std::set<std::string> names;
  std::string address, kind, name;
  while (listing >> address >> kind >> name) names.insert(name);
  // Twelve names, including getPar under both its plain and its decorated spelling.
  const std::set<std::string> expected = {"getVersion",  "getPar",      "?getPar@@YAHH@Z",   "base64",
                                          "mkPDFString", "dobmp",       "ww",                "computeKeys",
                                          "encryptPDFContent", "encryptFile", "getFParam", "fontsub"};
  EXPECT_EQ(names, expected);
}

TEST(Exports, DecoratedGetParIsTheSameFunction) {
  // RTLD_NOW binds every symbol as the library loads, so an unresolved dependency fails here
  // rather than at the first call.
  void* library = dlopen(PDFHELP_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  auto* decorated = reinterpret_cast<int (*)(int)>(dlsym(library, "?getPar@@YAHH@Z"));
  ASSERT_NE(decorated, nullptr);
  // The symbol found by the decorated name must give the same result as the plain getPar linked
  // into the test.
  EXPECT_EQ(decorated(5), getPar(5));
  dlclose(library);
}

TEST(Screen, VersionAndMeasurementsOfTheDefaultScreen) {
  unsetenv("SCRIVEL_SCREEN_SIZE");
  EXPECT_EQ(getVersion(), 81);
  // 1920 x 1080 pixels at 96 per inch: 508 x 286 mm; a display has no
  // physical page, so 3 and 4 are the corrections alone.
  const struct {
    int which, expected;
  } cases[] = {{1, 0}, {2, 0}, {3, -20000}, {4, -11259}, {5, 20000}, {0, 0}, {6, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    EXPECT_EQ(getPar(c.which), c.expected);
  }
}

TEST(Screen, SizeComesFromTheEnvironment) {
  setenv("SCRIVEL_SCREEN_SIZE", "1280x1024", 1);
  // 1280 px / 96 * 25.4 = 338.7 mm, rounded to 339; 339 * 10000 / 254 = 13346.
  EXPECT_EQ(getPar(5), 339 * 10000 / 254);  // 1280 px = 338.7 mm, rounded to 339
  setenv("SCRIVEL_SCREEN_SIZE", "nonsense", 1);
  // A size that cannot be parsed falls back to the default 1920-pixel width.
  EXPECT_EQ(getPar(5), 20000);
  unsetenv("SCRIVEL_SCREEN_SIZE");
}

TEST(PdfString, EscapesAndLineBreaks) {
  const struct {
    std::string text, lineBreak, expected;
  } cases[] = {
      {"a(b)c", "", "a\\(b\\)c"},
      {"\\", "", "\\\\"},
      {"x\r\ny", "", "x\\r\\ny"},
      {"x\r\ny", ") Tj T* (", "x) Tj T* (y"},
      {"\b\t", "", "\\b\\t"},
      {"caf\xE9 \x80 5", "", "caf\xE9 \x80 5"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Sized for the worst case of every byte escaped plus the break text, then filled with '#' so
    // that the check below catches any byte written past the returned count.
    std::string dst(2 * c.text.size() + 4 * c.lineBreak.size() + 8, '#');
    char used[257];
    std::fill(used, used + 256, ' ');
    used[256] = '\0';
    // The return value is the body length; no terminator is written.
    const int written = mkPDFString(c.text.c_str(), c.lineBreak.c_str(), dst.data(), used);
    ASSERT_EQ(written, static_cast<int>(c.expected.size()));
    EXPECT_EQ(dst.substr(0, static_cast<size_t>(written)), c.expected);
    EXPECT_EQ(dst[static_cast<size_t>(written)], '#') << "nothing is written after the body";
  }
}

TEST(PdfString, MarksUsedBytesOnlyWhenTheTableIsNotEmpty) {
  char used[257];
  std::fill(used, used + 256, ' ');
  used[256] = '\0';
  char dst[64];
  // Four source bytes give five output bytes because '(' is escaped. Only the source bytes are
  // marked with '!', not the added backslash.
  EXPECT_EQ(mkPDFString("Ab\xE9(", "", dst, used), 5);
  for (int c = 0; c < 256; ++c) {
    const bool marked = c == 'A' || c == 'b' || c == 0xE9 || c == '(';
    EXPECT_EQ(used[c], marked ? '!' : ' ') << c;
  }
  // A zeroed table must come back unchanged, and a null table is accepted as well.
  char empty[257] = {};
  EXPECT_EQ(mkPDFString("Ab", "", dst, empty), 2);
  EXPECT_TRUE(std::all_of(empty, empty + 256, [](char c) { return c == '\0'; }));
  EXPECT_EQ(mkPDFString("Ab", "", dst, nullptr), 2);
}

// Round-trips through files because base64 works on paths; a return other than 0 fails the calling
// test.
std::string Base64Of(const Bytes& input) {
  TempDir dir;
  WriteFile(dir.Path("in"), input);
  EXPECT_EQ(base64(dir.Path("in").c_str(), dir.Path("out").c_str()), 0);
  const Bytes out = ReadFile(dir.Path("out"));
  return std::string(out.begin(), out.end());
}

TEST(Base64, GroupsPaddingAndLines) {
  // Empty input still ends with a single CR LF.
  EXPECT_EQ(Base64Of({}), "\r\n");
  EXPECT_EQ(Base64Of({'M', 'a', 'n'}), "TWFu\r\n");
  // The fourth byte forms a group alone, padded with two '=' signs.
  EXPECT_EQ(Base64Of({'M', 'a', 'n', 'y'}), "TWFueQ==\r\n");
  EXPECT_EQ(Base64Of({'M', 'a'}), "TWE=\r\n");
  // 54 bytes fill one line exactly; one more byte starts a second line.
  const std::string full = Base64Of(Bytes(54, 0));
  // 54 bytes are 18 groups of 3, giving exactly 72 characters on one line.
  EXPECT_EQ(full, std::string(72, 'A') + "\r\n");
  // The 55th byte, a zero, encodes alone as "AA==" on its own line.
  EXPECT_EQ(Base64Of(Bytes(55, 0)), std::string(72, 'A') + "\r\nAA==\r\n");
}

TEST(Base64, MatchesCoreutilsModuloLineBreaks) {
  if (!scrivel_test::HaveTool("base64")) GTEST_SKIP() << "coreutils base64 is not installed";
  TempDir dir;
  // 200001 is a multiple of 3, so no padding appears; the fixed seed 7 makes the data repeatable.
  Bytes input(200001);
  std::mt19937 random(7);
  for (auto& b : input) b = static_cast<uint8_t>(random());
  WriteFile(dir.Path("in"), input);
  ASSERT_EQ(base64(dir.Path("in").c_str(), dir.Path("out").c_str()), 0);
  const Bytes out = ReadFile(dir.Path("out"));
  std::string text(out.begin(), out.end());
  // Every line but the last holds 72 characters and ends in CR LF.
  size_t start = 0;
  std::string joined;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // Only lines followed by more text must hold 72 characters; the last may be shorter.
    if (end + 2 < text.size()) {
      EXPECT_EQ(end - start, 72u);
    }
    joined += text.substr(start, end - start);
    start = end + 2;
  }
  // With -w 0 coreutils writes no line breaks, so the joined lines must match exactly.
  EXPECT_EQ(joined, RunCommand("base64 -w 0 " + scrivel_test::Quote(dir.Path("in"))));
}

TEST(Base64, UnopenableFilesAreReportedOnStandardError) {
  TempDir dir;
  WriteFile(dir.Path("in"), std::string("abc"));
  const struct {
    std::string in, out, message;
  } cases[] = {
      {dir.Path("missing"), dir.Path("out1"), "Cannot open input file " + dir.Path("missing") + "\n"},
      {dir.Path("in"), dir.Path("no/such/out"), "Cannot open output file " + dir.Path("no/such/out") + "\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    // An unopenable file still returns 0; the failure shows only in the message on standard error.
    EXPECT_EQ(base64(c.in.c_str(), c.out.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    // Neither failure may leave an output file behind.
    EXPECT_FALSE(scrivel_test::FileExists(c.out));
  }
}

}  // namespace

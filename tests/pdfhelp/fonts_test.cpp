// The screen fonts are realised on, text measuring and line breaking.
//
// DejaVu Sans Mono makes widths easy to work by hand: every character
// advances 1233/2048 em. ww realises 10 points at ten times the size, 133
// pixels, so a character is round(80.07) = 80 pixels and n characters
// measure n x 80 x 100 / 96 thousandths of an inch.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "pdfhelp/scrivel.h"

namespace tavinor::pdfhelp::testing {
namespace {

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
  EXPECT_EQ(getPar(5), 339 * 10000 / 254);  // 1280 px = 338.7 mm, rounded to 339
  setenv("SCRIVEL_SCREEN_SIZE", "nonsense", 1);
  EXPECT_EQ(getPar(5), 20000);
  unsetenv("SCRIVEL_SCREEN_SIZE");
}

constexpr const char* kMono = "DejaVu Sans Mono";

int Extent(int characters) { return characters * 80 * 100 / 96; }

struct Line {
  int first, last, width;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << "(" << l.first << ", " << l.last << ", " << l.width << ")";
}

std::vector<Line> Break(const char* text, int maxWidth, int skipLeading, std::vector<int>* head = nullptr) {
  std::vector<int> values(3 + 3 * 256, -7);
  const int count = ww(text, kMono, 10, 0, 0, maxWidth, values.data(), skipLeading);
  EXPECT_GE(count, 0);
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(3 + 3 * i);
    lines.push_back({values[at], values[at + 1], values[at + 2]});
  }
  EXPECT_EQ(values[static_cast<size_t>(3 + 3 * std::max(count, 0))], -7) << "nothing written after the last line";
  if (head != nullptr) head->assign(values.begin(), values.begin() + 3);
  return lines;
}

TEST(LineBreak, CasesWorkedByHand) {
  const int sixCharacters = Extent(6);  // 500: six fit, seven do not
  const struct {
    const char* name;
    const char* text;
    int skipLeading;
    std::vector<Line> expected;
  } cases[] = {
      {"a word longer than the line breaks inside it", "abcdefghijklmno", 0,
       {{1, 6, Extent(6)}, {7, 12, Extent(6)}, {13, 15, Extent(3)}}},
      {"breaks at the last space", "aaa bbb ccc", 0, {{1, 3, Extent(3)}, {5, 7, Extent(3)}, {9, 11, Extent(3)}}},
      {"a closing carriage return adds no empty line", "abc\r", 0, {{1, 3, Extent(3)}}},
      {"an empty line has width 0", "\rabc", 0, {{1, 0, 0}, {2, 4, Extent(3)}}},
      {"carriage returns end lines", "ab\rcd", 0, {{1, 2, Extent(2)}, {4, 5, Extent(2)}}},
      {"leading spaces kept", "  ab", 0, {{1, 4, Extent(4)}}},
      {"leading spaces skipped up to the last one", "  ab", 1, {{2, 4, Extent(3)}}},
      // The wrap happens at the last letter of "bbbb"; the space after it
      // must not move the line start past the word.
      {"the word after a wrap stays", "aaa bbbb cc", 1, {{1, 3, Extent(3)}, {5, 8, Extent(4)}, {10, 11, Extent(2)}}},
      {"empty text", "", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Break(c.text, sixCharacters, c.skipLeading), c.expected);
  }
}

TEST(LineBreak, WidthAndFlagUseTheirLow16Bits) {
  // 0x10000 + 500 is 500; a skip flag of 0x10000 is off.
  EXPECT_EQ(Break("abcdefg", 0x10000 + Extent(6), 0), (std::vector<Line>{{1, 6, Extent(6)}, {7, 7, Extent(1)}}));
  EXPECT_EQ(Break("  ab", Extent(6), 0x10000), (std::vector<Line>{{1, 4, Extent(4)}}));
}

TEST(LineBreak, FontMetricsComeFirst) {
  std::vector<int> head;
  Break("x", 1000, 0, &head);
  // DejaVu Sans Mono: win ascent 1901, descent 483 of 2048; at 133 pixels
  // 123 + 31 = 154 pixels high, 123 ascent, no extra leading.
  EXPECT_EQ(head, (std::vector<int>{154 * 100 / 96, 0, 123 * 100 / 96}));
}

TEST(LineBreak, UnusableFontSizeFails) {
  std::vector<int> values(16);
  EXPECT_EQ(ww("abc", kMono, 100000, 0, 0, 1000, values.data(), 0), -1);
}

}  // namespace
}  // namespace tavinor::pdfhelp::testing

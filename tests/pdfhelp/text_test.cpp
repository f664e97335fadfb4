// PDF string bodies: escapes, line breaks and the table of used bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pdfhelp/scrivel.h"

namespace tavinor::pdfhelp::testing {
namespace {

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
    // The capacity covers every byte escaped plus the break text. The '#' filler exposes writes
    // beyond the returned length.
    std::string dst(2 * c.text.size() + 4 * c.lineBreak.size() + 8, '#');
    char used[257];
    std::fill(used, used + 256, ' ');
    used[256] = '\0';
    // The result counts body bytes only, with nothing terminating the string.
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
  // '(' turns into two bytes, giving five from four. The table marks the four source bytes,
  // including 0xE9.
  EXPECT_EQ(mkPDFString("Ab\xE9(", "", dst, used), 5);
  for (int c = 0; c < 256; ++c) {
    const bool marked = c == 'A' || c == 'b' || c == 0xE9 || c == '(';
    EXPECT_EQ(used[c], marked ? '!' : ' ') << c;
  }
  // A zeroed table is left untouched, and the next call shows that a null table is allowed too.
  char empty[257] = {};
  EXPECT_EQ(mkPDFString("Ab", "", dst, empty), 2);
  EXPECT_TRUE(std::all_of(empty, empty + 256, [](char c) { return c == '\0'; }));
  EXPECT_EQ(mkPDFString("Ab", "", dst, nullptr), 2);
}

}  // namespace
}  // namespace tavinor::pdfhelp::testing

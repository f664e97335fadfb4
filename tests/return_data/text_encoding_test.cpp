#include "return_data/records/text_encoding.h"

#include <gtest/gtest.h>

namespace tavinor::return_data {
namespace {

// Every converter copies a leading ASCII run as is and decodes the rest, so
// each case puts its interesting characters after, inside and before ASCII.
TEST(return_data_text_encoding, ConvertsAcrossAsciiRunsAndOtherCharacters) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
    std::string cp1252;
  } cases[] = {
      {u"", "", ""},
      {u"Jansen", "Jansen", "Jansen"},
      {u"Caf\u00e9", "Caf\xc3\xa9", "Caf\xe9"},
      {u"\u20ac 12", "\xe2\x82\xac 12", "\x80 12"},
      {u"na\u00efef \u201cJ\u201d", "na\xc3\xaf" "ef \xe2\x80\x9cJ\xe2\x80\x9d", "na\xef" "ef \x93J\x94"},
      {u"x\u4e2d", "x\xe4\xb8\xad", "x?"},                   // not in Windows-1252
      {u"a\U0001F600b", "a\xf0\x9f\x98\x80" "b", "a?b"},       // a surrogate pair is one "?"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
    EXPECT_EQ(ToWindows1252(c.utf16), c.cp1252);
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.cp1252);
  }
  EXPECT_EQ(FromWindows1252("Caf\xe9 \x80"), u"Caf\u00e9 \u20ac");
  // A malformed byte after ASCII becomes U+FFFD.
  EXPECT_EQ(FromUtf8("ab\xff"), u"ab\ufffd");
}

}  // namespace
}  // namespace tavinor::return_data

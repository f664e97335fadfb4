/*
 * Checks the value types against fixed cases. Currency holds a signed 64-bit count of
 * ten-thousandths, so raw 10000 is one euro, and it rounds products and decimal text half to even.
 * Automation dates are day serials with 0 at 1899-12-30, and the text helpers convert between
 * Windows-1252, UTF-8, UTF-16 and ASCII case. Where a parser reports failure through its result,
 * each case starts from a marker value and checks afterwards that the output argument kept it.
 * Today is read under a FixedNow clock, so the expected date comes from that fixed instant and not
 * from the real date.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/clock/clock.h"
#include "platform/values/automation_date.h"
#include "platform/values/currency.h"
#include "platform/values/text.h"

namespace tavinor {
namespace {

TEST(Currency, RoundsToNearestTiesToEven) {
  struct Case {
    int64_t raw;
    double factor;
    int64_t expected;
  } cases[] = {
      // Exact binary ties: x.5 ten-thousandths go to the even neighbour.
      {1, 0.5, 0}, {3, 0.5, 2}, {5, 0.5, 2}, {-5, 0.5, -2}, {-3, 0.5, -2},
      // Not a tie: nearest.
      {7, 0.3, 2}, {-7, 0.3, -2}, {10000, 0.52, 5200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw << " x " << c.factor);
    EXPECT_EQ(Currency::FromRaw(c.raw).Times(c.factor).raw(), c.expected);
  }
  // FromDouble scales by 10000 and rounds to the nearest value: 1234.56789 becomes 12345678.9 and
  // so 12345679, while -0.00004 becomes -0.4 and so 0, not -1. The decimal 0.1 is not exact in
  // binary, yet it must still give exactly 1000.
  EXPECT_EQ(Currency::FromDouble(1234.56789).raw(), 12345679);
  EXPECT_EQ(Currency::FromDouble(-0.00004).raw(), 0);
  EXPECT_EQ(Currency::FromDouble(0.1).raw(), 1000);
}

TEST(Currency, OutOfRangeIsAnErrorNotGarbage) {
  // Infinity, NaN and any amount whose scaled value cannot fit in int64 must throw rather than
  // wrap. 1e16 scales to 1e20, which is past the int64 limit of about 9.22e18.
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), std::range_error);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), std::range_error);
  EXPECT_THROW(Currency::FromDouble(1e16), std::range_error);
}

TEST(Currency, ExactSumsAndTruncation) {
  Currency sum;
  // Each FromDouble(0.1) is the integer 1000, so ten of them add to exactly 10000, one euro,
  // without the drift that summing doubles would give.
  for (int i = 0; i < 10; ++i) sum += Currency::FromDouble(0.1);
  EXPECT_EQ(sum, Currency::FromEuros(1));
  // Truncation drops digits toward zero. 12.3456 is raw 123456, and cutting to cents gives 123400.
  // -12.3456 cut to euros gives -120000, not -130000. ToString always shows four decimals and
  // keeps the sign of an amount below one euro.
  EXPECT_EQ(Currency::FromDouble(12.3456).TruncatedToCents().raw(), 123400);
  EXPECT_EQ(Currency::FromDouble(-12.3456).TruncatedToEuros().raw(), -120000);
  EXPECT_EQ(Currency::FromDouble(-0.5).ToString(), "-0.5000");
}

TEST(Currency, DecimalTextExactAndRoundedHalfToEven) {
  const struct {
    const char* text;
    int64_t raw;
  } good[] = {
      {"1234.56", 12345600},   {"-0.5", -5000},           {"+12", 120000},
      {".25", 2500},           {"7.", 70000},             {"1234.56785", 12345678},
      {"1234.56775", 12345678}, {"1234.567750001", 12345678}, {"-0.00005", 0},
      {"0.00015", 2},          {"1.5e3", 15000000},       {"-2E-2", -200},
      {"922337203685477.5807", INT64_MAX},
  };
  // Decimal text rounds half to even at the fourth decimal. "1234.56785" is 12345678.5 and keeps
  // the even 12345678. "1234.56775" is 12345677.5 and also goes to 12345678. "0.00015" is 1.5 and
  // gives 2. An exponent is applied before rounding, so "1.5e3" gives 1500 euros. The marker -7
  // shows a success that never wrote.
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    Currency amount = Currency::FromRaw(-7);
    ASSERT_EQ(ParseDecimalText(c.text, amount), DecimalTextError::None);
    EXPECT_EQ(amount.raw(), c.raw);
  }
  const struct {
    const char* text;
    DecimalTextError error;
  } bad[] = {
      {"", DecimalTextError::NotANumber},      {".", DecimalTextError::NotANumber},
      {"-", DecimalTextError::NotANumber},     {"1,5", DecimalTextError::NotANumber},
      {" 1", DecimalTextError::NotANumber},    {"1.2.3", DecimalTextError::NotANumber},
      {"--1e5", DecimalTextError::NotANumber}, {"-+1", DecimalTextError::NotANumber},
      {"e5", DecimalTextError::NotANumber},    {"922337203685477.5808", DecimalTextError::TooLarge},
      {"922337203685478", DecimalTextError::TooLarge}, {"1e400", DecimalTextError::NotANumber},
      {"1e300", DecimalTextError::TooLarge},
  };
  // On every error the amount must keep its marker -7. "922337203685477.5808" is one step past
  // INT64_MAX and counts as TooLarge. "1e400" is expected as NotANumber while "1e300" is TooLarge.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    Currency amount = Currency::FromRaw(-7);
    EXPECT_EQ(ParseDecimalText(c.text, amount), c.error);
    EXPECT_EQ(amount.raw(), -7);
  }
}

// Serial 0 is 1899-12-30 and each day adds one. From 1900-01-01 (2) to 1900-03-01 there are 31 +
// 28 = 59 days, giving 61, so no 29 February 1900 is counted. Dates before the epoch have negative
// serials, and every case must decode back to the same date.
TEST(AutomationDate, KnownSerials) {
  struct Case {
    int y, m, d;
    double serial;
  } cases[] = {{1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2},
               {1900, 3, 1, 61},  {2000, 2, 29, 36585}, {2011, 1, 1, 40544},
               {1800, 1, 1, -36522}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    EXPECT_EQ(DecodeDate(c.serial), (CalendarDate{c.y, c.m, c.d}));
  }
  // The fractional part is the time of day and is dropped, so 40544.99 is still 2011-01-01.
  EXPECT_EQ(DecodeDate(40544.99), (CalendarDate{2011, 1, 1}));
  EXPECT_THROW(EncodeDate(2011, 2, 29), std::invalid_argument);
  // NaN, infinity and serials outside the calendar throw. 2958465.5 still decodes to 9999-12-31,
  // so 2958466.0 is the first serial refused. -693593.0 is 0001-01-01, so -693594.0 falls before
  // year 1.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     1e300, -1e300, 2958466.0, -693594.0}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DecodeDate(bad), std::invalid_argument);
  }
  EXPECT_EQ(DecodeDate(2958465.5), (CalendarDate{9999, 12, 31}));
  EXPECT_EQ(DecodeDate(-693593.0), (CalendarDate{1, 1, 1}));
}

// ParseIsoDate takes exactly four digits, a dash, two digits, a dash and two digits, naming a real
// date from year 1. Signs, spaces, missing zeros, trailing text and other separators are refused.
// The throwing form and the boolean form must agree on every bad text, and the boolean form must
// leave its output, here 7, unchanged.
TEST(AutomationDate, IsoTextRoundTripAndRejects) {
  EXPECT_EQ(ParseIsoDate("2012-02-29"), EncodeDate(2012, 2, 29));
  EXPECT_EQ(FormatIsoDate(EncodeDate(2003, 7, 1)), "2003-07-01");
  for (const char* bad : {"2011-02-29", "2011-1-01", "20110101", "2011-01-01x", "", "2011-+1-01", " 201-01-01",
                          "+201-01-01", "2011-01- 1", "0000-01-01", "2011/01/01"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseIsoDate(bad), std::invalid_argument);
    Date untouched = 7;
    EXPECT_FALSE(ParseIsoDate(std::string_view(bad), untouched));
    EXPECT_EQ(untouched, 7);
  }
  Date parsed = 0;
  ASSERT_TRUE(ParseIsoDate(std::string_view("2011-01-01"), parsed));
  EXPECT_EQ(parsed, EncodeDate(2011, 1, 1));
}

// While FixedNow is alive, Today must give the local calendar day of the fixed instant. The
// expected date goes through ToLocal, because the same instant falls on different days in
// different time zones.
TEST(AutomationDate, TodayFollowsTheFixedClock) {
  const clock::TimePoint noon = std::chrono::system_clock::from_time_t(1300000000);
  clock::FixedNow fixed(noon);
  const clock::LocalTime t = clock::ToLocal(noon);
  EXPECT_EQ(Today(), EncodeDate(t.year, t.month, t.day));
}

TEST(Text, Windows1252BothWays) {
  struct Case {
    unsigned char byte;
    char32_t code;
  };
  // Bytes below 0x80 and from 0xA0 up map to the same code point. Most of 0x80 to 0x9F carry other
  // characters, such as 0x80 for the euro sign, but 0x81 and 0x9D map to themselves.
  for (const Case& c : {Case{0x41, U'A'}, Case{0x80, U'€'}, Case{0x8A, U'Š'}, Case{0x9F, U'Ÿ'}, Case{0x96, U'–'},
                        Case{0xA0, 0xA0}, Case{0xE9, U'é'}, Case{0xFF, U'ÿ'}, Case{0x81, 0x81}, Case{0x9D, 0x9D}}) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Windows1252ToCodePoint(c.byte), c.code);
    EXPECT_EQ(CodePointToWindows1252(c.code), c.byte);
  }
  // Every byte must survive the round trip. IsUndefinedInWindows1252 must be true exactly for the
  // bytes from 0x80 to 0x9F that map to themselves.
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(CodePointToWindows1252(Windows1252ToCodePoint(b)), byte);
    EXPECT_EQ(IsUndefinedInWindows1252(b), Windows1252ToCodePoint(b) == b && b >= 0x80 && b <= 0x9F) << byte;
  }
  // Code points with no byte give -1. This includes U+0080 and U+009F, because their bytes already
  // stand for the euro sign and Y with diaeresis.
  for (char32_t missing : {char32_t{0x100}, char32_t{0x80}, char32_t{0x9F}, U'Ł', char32_t{0x1F600}}) {
    EXPECT_EQ(CodePointToWindows1252(missing), -1) << static_cast<uint32_t>(missing);
  }
}

TEST(Text, Utf8DecodesWellFormedSequencesOnly) {
  struct Case {
    const char* bytes;
    size_t length;  // 0: not well-formed
    char32_t code;
  };
  const Case cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9", 2, U'é'},
      {"\xE2\x82\xAC", 3, U'€'},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\x80", 0, 0},              // a stray continuation byte
      {"\xC3", 0, 0},              // cut short
      {"\xC3" "A", 0, 0},          // continuation missing
      {"\xC0\xAF", 0, 0},          // overlong
      {"\xE0\x80\xAF", 0, 0},      // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0, 0},
  };
  // DecodeUtf8 returns the number of bytes it used, or 0 for a sequence that is not well-formed.
  // Overlong forms, surrogates, code points past U+10FFFF and five-byte forms are all refused.
  // Each accepted code point is encoded again and must give the same bytes, so AppendUtf8 always
  // writes the shortest form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    char32_t code = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, code), c.length);
    if (c.length > 0) {
      EXPECT_EQ(code, c.code);
      std::string encoded;
      AppendUtf8(encoded, c.code);
      EXPECT_EQ(encoded, c.bytes);
    }
  }
  // A Windows-1252 spelling of the same word is not valid UTF-8, because 0xFC cannot be followed
  // by 0xDF.
  EXPECT_TRUE(IsValidUtf8("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"));
  EXPECT_FALSE(IsValidUtf8("Gr\xFC\xDF"));
}

// A surrogate pair is written as two units and read back as one code point using 2 units. A high
// surrogate followed by 'A', or a low surrogate on its own, uses only 1 unit and reads as the
// replacement character.
TEST(Text, Utf16PairsAndUnpairedSurrogates) {
  std::u16string pair;
  AppendUtf16(pair, 0x1F600);
  EXPECT_EQ(pair, u"\U0001F600");
  char32_t code = 0;
  EXPECT_EQ(DecodeUtf16(pair, 0, code), 2u);
  EXPECT_EQ(code, 0x1F600u);
  const std::u16string lone = {char16_t{0xD83D}, u'A', char16_t{0xDE00}};
  for (size_t pos : {size_t{0}, size_t{2}}) {
    EXPECT_EQ(DecodeUtf16(lone, pos, code), 1u);
    EXPECT_EQ(code, kReplacementCharacter);
  }
}

// Only A to Z and a to z fold together. '@' and '`' differ by the same 0x20 but are not letters,
// and bytes from 0x80 up, such as Windows-1252 letters, are never changed.
TEST(Text, AsciiCaseOnly) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("LnLbPh", "lnlbph"));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("", ""));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("abc", "abcd"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));  // 0x40 and 0x60 are no letters
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC9", "\xE9"));  // É and é of Windows-1252 stay apart
  EXPECT_EQ(AsciiLowered("Tavinor-BACKUP.ZIP \xC9"), "tavinor-backup.zip \xC9");
}

}  // namespace
}  // namespace tavinor

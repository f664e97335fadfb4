/*
 * Checks the text form of each kind of value in the message, writer and reader: amounts rounded to
 * cents, integers, nine-digit numbers, J/N indicators, single characters as UTF-8, and dates and
 * timestamps kept as a day-count double. It also checks which strings count as XML text. Readers
 * accept only the exact form, and both readers and writers throw MessageValueError when a text or
 * value falls outside it. The last test runs the writers under comma-decimal locales in both the C
 * library and the C++ global locale.
 */
#include "return_message/nodes/value_formats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale>
#include <string>

namespace tavinor::return_message {
namespace {

TEST(return_message_formats, AmountsRoundToCentsHalfAwayFromZero) {
  struct Case {
    int64_t raw;  // ten-thousandths of a euro
    const char* text;
  } cases[] = {
      {0, "0.00"},
      {10000, "1.00"},
      {123456, "12.35"},  // 12.3456
      {10050, "1.01"},    // 1.005: a tie goes away from zero
      {10049, "1.00"},
      {-10050, "-1.01"},  // and so does a negative tie
      {-10049, "-1.00"},
      {-50, "-0.01"},
      {-49, "0.00"},     // rounds to zero: no minus sign
      {99950, "10.00"},  // the carry reaches the euros
      {-5, "0.00"},
      {12345678900000, "1234567890.00"},  // no thousands separators
      {std::numeric_limits<int64_t>::max(), "922337203685477.58"},
      {std::numeric_limits<int64_t>::min(), "-922337203685477.58"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // At the extremes, max is 922337203685477.5807 euros and min -922337203685477.5808, both
    // written with .58.
    EXPECT_EQ(FormatAmount(Currency::FromRaw(c.raw)), c.text);
    // Only whole-cent raw values read back to the same number, since writing drops the last two
    // places; 123456 prints 12.35, which reads back as 123500.
    if (c.raw % 100 == 0 && c.raw > -1000000000000000000 && c.raw < 1000000000000000000) {
      EXPECT_EQ(ParseAmount(c.text), Currency::FromRaw(c.raw));
    }
  }
}

TEST(return_message_formats, OtherFormats) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(-250), "-250");
  // The int64 minimum, whose magnitude is one above the maximum, is written in full.
  EXPECT_EQ(FormatInteger(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(FormatNumber9(12345678), "012345678");
  EXPECT_EQ(FormatNumber9(0), "000000000");
  // Ten-digit values are written at full width, not cut to nine.
  EXPECT_EQ(FormatNumber9(4294967295u), "4294967295");
  EXPECT_EQ(FormatIndicator(true), "J");
  EXPECT_EQ(FormatIndicator(false), "N");
  EXPECT_EQ(FormatChar(u'A'), "A");
  EXPECT_EQ(FormatChar(u'\u00e9'), "\xc3\xa9");
  EXPECT_EQ(FormatChar(u'\u20ac'), "\xe2\x82\xac");

  EXPECT_EQ(FormatDate(EncodeDate(2011, 1, 31)), "2011-01-31");
  EXPECT_EQ(FormatDate(0), "1899-12-30");  // a date that was never set
  // The time part is dropped, not rounded: 23:59:59 stays on 2011-02-01.
  EXPECT_EQ(FormatDate(EncodeDateTime(2011, 2, 1, 23, 59, 59)), "2011-02-01");
  EXPECT_EQ(FormatTimestamp(EncodeDateTime(2011, 2, 3, 4, 5, 6)), "2011-02-03T04:05:06");
  // 999 milliseconds are not carried up into the next second.
  EXPECT_EQ(FormatTimestamp(EncodeDateTime(2011, 2, 3, 23, 59, 59, 999)), "2011-02-03T23:59:59");
  // 13:00 checks that the hour is written on a 24-hour clock.
  EXPECT_EQ(FormatTimestamp(EncodeDateTime(2011, 2, 3, 13, 0, 0)), "2011-02-03T13:00:00");
  // A fraction a hair under midnight is midnight of the next day.
  EXPECT_EQ(FormatTimestamp(EncodeDate(2011, 12, 31) + 0.9999999999), "2012-01-01T00:00:00");
}

TEST(return_message_formats, ValuesTheFormsCannotHoldAreErrors) {
  // NaN is no date.
  EXPECT_THROW(FormatDate(std::numeric_limits<double>::quiet_NaN()), MessageValueError);
  // The range is 0001-01-01 to 9999-12-31; one day outside either end throws.
  EXPECT_THROW(FormatDate(EncodeDate(9999, 12, 31) + 1), MessageValueError);
  EXPECT_THROW(FormatDate(EncodeDate(1, 1, 1) - 1), MessageValueError);
  EXPECT_EQ(FormatDate(EncodeDate(1, 1, 1)), "0001-01-01");
  // Just under midnight after 9999-12-31 becomes 10000-01-01, which the timestamp form cannot
  // hold.
  EXPECT_THROW(FormatTimestamp(EncodeDate(9999, 12, 31) + 0.9999999999), MessageValueError);
  // NUL, a lone surrogate and a control character are not XML characters.
  EXPECT_THROW(FormatChar(u'\0'), MessageValueError);
  EXPECT_THROW(FormatChar(char16_t{0xD800}), MessageValueError);
  EXPECT_THROW(FormatChar(char16_t{0x01}), MessageValueError);
}

TEST(return_message_formats, ReadersAcceptOnlyTheirForm) {
  EXPECT_EQ(ParseInteger("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(ParseInteger("250"), 250);
  EXPECT_EQ(ParseDate("2011-01-31"), EncodeDate(2011, 1, 31));
  EXPECT_EQ(ParseTimestamp("2011-02-03T04:05:06"), EncodeDateTime(2011, 2, 3, 4, 5, 6));
  EXPECT_EQ(ParseNumber9("012345678"), 12345678u);
  EXPECT_EQ(ParseChar("\xe2\x82\xac"), u'\u20ac');
  EXPECT_TRUE(ParseIndicator("J"));
  EXPECT_FALSE(ParseIndicator("N"));

  // Texts that no reader takes (the empty text of a just-made element first).
  for (const std::string text : {"", " 1", "1 ", "+1", "1,00", "-", "x", "j", "AB"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseInteger(text), MessageValueError);
    EXPECT_THROW(ParseAmount(text), MessageValueError);
    EXPECT_THROW(ParseDate(text), MessageValueError);
    EXPECT_THROW(ParseTimestamp(text), MessageValueError);
    EXPECT_THROW(ParseIndicator(text), MessageValueError);
    EXPECT_THROW(ParseNumber9(text), MessageValueError);
    // The one-byte texts -, x and j are single characters that ParseChar accepts, so only the
    // others must fail there.
    if (text.size() != 1) {
      EXPECT_THROW(ParseChar(text), MessageValueError);
    }
  }
  // Texts near one form.
  EXPECT_THROW(ParseInteger("9223372036854775808"), MessageValueError);
  // Amounts need exactly two decimals.
  EXPECT_THROW(ParseAmount("1.0"), MessageValueError);
  EXPECT_THROW(ParseAmount("1.000"), MessageValueError);
  EXPECT_THROW(ParseAmount("12"), MessageValueError);
  // Dates must exist in the calendar and have zero-padded fields.
  EXPECT_THROW(ParseDate("2011-02-30"), MessageValueError);
  EXPECT_THROW(ParseDate("2011-1-31"), MessageValueError);
  // Hour 24 and a blank in place of T are both refused.
  EXPECT_THROW(ParseTimestamp("2011-01-31T24:00:00"), MessageValueError);
  EXPECT_THROW(ParseTimestamp("2011-01-31 10:00:00"), MessageValueError);
  // Eight digits are not the nine-digit form, and 4294967296 is one above the largest value
  // FormatNumber9 took.
  EXPECT_THROW(ParseNumber9("12345678"), MessageValueError);
  EXPECT_THROW(ParseNumber9("4294967296"), MessageValueError);
}

TEST(return_message_formats, XmlTextIsUtf8OfXmlCharacters) {
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"", true},
      {"Jansen & Zn. <b.v.>", true},
      {"tab\tline\nreturn\r", true},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},  // é € and a character beyond U+FFFF
      {std::string("a\0b", 3), false},
      {"bell\x07", false},
      {"\xc3", false},              // cut short
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xef\xbf\xbe", false},      // U+FFFE
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xe9t\xe9", false},         // Windows-1252, not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Accepted texts are UTF-8 of allowed characters, tab, LF and CR included; the empty string
    // passes, while NUL, control bytes, truncated or overlong sequences, surrogates, U+FFFE, code
    // points past U+10FFFF and Windows-1252 bytes fail.
    EXPECT_EQ(IsXmlText(c.text), c.ok);
  }
}

// A decimal comma in the C library and in the C++ global locale must not leak
// into the message. The Dutch locale is made on the spot when the system has
// none, so the case also runs on a bare machine.
TEST(return_message_formats, FormatsIgnoreTheMachinesLocale) {
  // A numpunct with a decimal comma and dot grouping by threes, installed as the C++ global
  // locale.
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // A default-constructed locale copies the current global one, so it can be restored afterwards.
  const std::locale saved_global;
  std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));

  bool c_library_uses_comma = false;
  // Tries installed comma locales for the C library; setlocale returns null for a name the system
  // lacks.
  for (const char* name : {"nl_NL.UTF-8", "de_DE.UTF-8", "nl_NL.utf8", "de_DE.utf8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
  }
  const std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("return_message_locale_" + std::to_string(::getpid()));
  // If no comma locale took effect, a Dutch locale is compiled into a temporary folder with
  // localedef and loaded through LOCPATH.
  if (std::localeconv()->decimal_point[0] != ',') {
    std::filesystem::create_directories(made);
    const std::string command =
        "localedef -i nl_NL -f UTF-8 '" + (made / "nl_NL.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      ::setenv("LOCPATH", made.c_str(), 1);
      std::setlocale(LC_NUMERIC, "nl_NL.UTF-8");
      ::unsetenv("LOCPATH");
    }
  }
  // Records whether the C library now really prints a decimal comma, for the note at the end.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.2f", 1.5);
  c_library_uses_comma = std::string(probe) == "1,50";

  // Raw -12345678950 is -1234567.895, a tie rounded away from zero to -1234567.90, expected with
  // no grouping dot or decimal comma.
  const std::string amount = FormatAmount(Currency::FromRaw(-12345678950));
  const std::string integer = FormatInteger(1234567);
  const std::string number9 = FormatNumber9(123456789);
  const std::string stamp = FormatTimestamp(EncodeDateTime(2011, 2, 3, 4, 5, 6));
  const Currency parsed = ParseAmount("1234.50");

  // The locales are restored and the folder removed before the checks, so the rest of the run is
  // in the C locale whatever the results.
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(saved_global);
  std::filesystem::remove_all(made);

  EXPECT_EQ(amount, "-1234567.90");
  EXPECT_EQ(integer, "1234567");
  EXPECT_EQ(number9, "123456789");
  EXPECT_EQ(stamp, "2011-02-03T04:05:06");
  // 1234.50 is raw 12345000 ten-thousandths of a euro.
  EXPECT_EQ(parsed, Currency::FromRaw(12345000));
  if (!c_library_uses_comma) {
    std::printf("note: no comma-decimal C locale could be made; only the C++ locale was checked\n");
  }
}

}  // namespace
}  // namespace tavinor::return_message

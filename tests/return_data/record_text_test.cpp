/*
 * Checks the text form of records: "object TPExt", one "Persistent.<name> = value" line per
 * property, then "end". RecordToText writes every property in table order, and TextToRecord parses
 * the text back through the record's setters. The property tables drive the round-trip tests
 * through GetValue and SetValue. The tests also pin the fixed-point number format, the
 * 64-character text breaks, the reader's looser forms and the error messages with their line
 * numbers.
 */
#include "return_data/records/record_text.h"

#include <gtest/gtest.h>

#include <string>

#include "return_data/records/property_table.h"
#include "test_support.h"

namespace tavinor::return_data {
namespace {

using testing::LogCapture;

// Puts a '\r' before every '\n', so inputs must use bare '\n'; an existing "\r\n" would become
// "\r\r\n".
std::string Crlf(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Untouched properties are written too, with their zero or False values. Control, quote and
// non-ASCII characters leave the quoted run as decimal #codes.
TEST(return_data_record_text, EmployeeIsWrittenByteForByte) {
  TLA_Werknemer w;
  w.CAO = 1234;
  w.IndPkAgh = true;
  // A zero character cannot sit inside quotes, so it is written as #0.
  w.CdBepTd = u'A';  // CdZvw stays the zero character
  w.CdIncInkVerm = u"x";
  w.DatAanv = EncodeDate(2011, 1, 1);
  w.Gesl = -1;
  w.HuisNr = 12;
  w.HuisNrToev = u"a\tb";
  w.IndZW = true;
  w.CdRdnGnBijt = u"7";
  // Indexes 5, 6, 8 and 9 land on SofiNr, Str, Voorv and Woonpl, as the expected text shows.
  w.SetIndexedText(5, u"123456782");
  w.SrtIV = 15;
  w.SetIndexedText(6, u"'s-Gravenweg");
  w.SetIndexedText(8, std::u16string(70, u'v'));
  w.SetIndexedText(9, u"Zo\u00EB \u20AC");
  // Adding 0.5 to the day number gives the .5 fraction in the expected 40724.5.
  w.Uitdienst = EncodeDate(2011, 6, 30) + 0.5;
  w.NumIV = 1;
  const std::string expected = Crlf(
      "object TPExt\n"
      "  Persistent.CAO = 1234\n"
      "  Persistent.CdAard = 0\n"
      "  Persistent.IndPkAgh = True\n"
      "  Persistent.IndPkNwArbvOudWn = False\n"
      "  Persistent.IndPkInDnstOudWn = False\n"
      "  Persistent.IndPma = False\n"
      "  Persistent.IndWgldOudRegl = False\n"
      "  Persistent.CdBepTd = 'A'\n"
      "  Persistent.CdIncInkVerm = 'x'\n"
      "  Persistent.CdZvw = #0\n"
      "  Persistent.DatAanv = 40544.000000000000000000\n"
      "  Persistent.Gesl = -1\n"
      "  Persistent.HuisNr = 12\n"
      "  Persistent.HuisNrToev = 'a'#9'b'\n"
      "  Persistent.IndLhKort = False\n"
      "  Persistent.IndRgmlArb = False\n"
      "  Persistent.IndSA03 = False\n"
      "  Persistent.IndSA43 = False\n"
      "  Persistent.IndVakBn = False\n"
      "  Persistent.IndWAO = False\n"
      "  Persistent.IndWW = False\n"
      "  Persistent.IndZW = True\n"
      "  Persistent.CdRdnGnBijt = '7'\n"
      "  Persistent.Nat = 0\n"
      "  Persistent.SofiNr = '123456782'\n"
      "  Persistent.SrtIV = 15\n"
      "  Persistent.Str = #39's-Gravenweg'\n"
      "  Persistent.Voorv = \n"
      "    'vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv' +\n"
      "    'vvvvvv'\n"
      "  Persistent.Woonpl = 'Zo'#235' '#8364\n"
      "  Persistent.Uitdienst = 40724.500000000000000000\n"
      "  Persistent.Sect = 0\n"
      "  Persistent.RisGrp = 0\n"
      "  Persistent.FsIndFZ = 0\n"
      "  Persistent.NumIV = 1\n"
      "end\n");
  EXPECT_EQ(RecordToText(w), expected);
}

// Integers are written even when zero (AantVerlU, Sector), while zero amounts and dates are left
// out. Raw amounts count ten-thousandths: 25001234 gives 2500.1234 and -1 gives -0.0001. AantSV
// holds 4000000000, above the int32 range.
TEST(return_data_record_text, PeriodRecordWritesOnlyAmountsAndDatesThatAreNotZero) {
  TLA_Nominatief n;
  n.AantSV = 4000000000u;
  n.LnLbPh = Currency::FromRaw(25001234);
  n.prUFO = Currency::FromRaw(-1);
  n.RisGrp = -3;
  n.PeriodeID = 4;
  n.VerstrAanv = Currency::FromEuros(123456789012);
  EXPECT_EQ(RecordToText(n), Crlf("object TPExt\n"
                                  "  Persistent.AantSV = 4000000000\n"
                                  "  Persistent.AantVerlU = 0\n"
                                  "  Persistent.LnLbPh = 2500.123400000000000000\n"
                                  "  Persistent.prUFO = -0.000100000000000000\n"
                                  "  Persistent.RisGrp = -3\n"
                                  "  Persistent.Sector = 0\n"
                                  "  Persistent.PeriodeID = 4\n"
                                  "  Persistent.VerstrAanv = 123456789012.000000000000000000\n"
                                  "end\n"));
}

// Values keep sixteen significant digits and are padded to eighteen decimals. 1/3 gives sixteen
// threes and then zeros. 40544.123456789012345 keeps five whole and eleven decimal digits.
// 0.99999999999999999 is already 1.0 as a double.
TEST(return_data_record_text, FixedPointHasEighteenDecimalsAndSixteenSignificantDigits) {
  struct Case {
    double date;
    const char* text;
  };
  const Case dates[] = {
      {40544, "40544.000000000000000000"},
      {1.0 / 3, "0.333333333333333300"},
      {40544.123456789012345, "40544.123456789010000000"},
      {-1.25, "-1.250000000000000000"},
      {2958465.999, "2958465.999000000000000000"},
      {1e-20, "0.000000000000000000"},
      {0.99999999999999999, "1.000000000000000000"},
  };
  for (const Case& c : dates) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatFixed18(Date{c.date}), c.text);
  }
  // Amounts beyond twelve whole digits lose their last decimals.
  EXPECT_EQ(FormatFixed18(Currency::FromRaw(9223372036854775807)), "922337203685477.600000000000000000");
  // The raw value is -9999999999999.9999, seventeen digits; rounding it to sixteen carries into a
  // new whole digit.
  EXPECT_EQ(FormatFixed18(Currency::FromRaw(-99999999999999999)), "-10000000000000.000000000000000000");
}

// StoresExactly is true when the amount fits in sixteen significant digits, trailing zeros not
// counted. Raw 10^16 is 10^12 euros with no decimals, so it stores exactly, but one more
// ten-thousandth needs seventeen digits.
TEST(return_data_record_text, OnlyAmountsThatReadBackUnchangedStoreExactly) {
  struct Case {
    int64_t raw;
    bool exact;
  };
  const Case amounts[] = {
      {9999999999999999, true},        // 999999999999.9999: sixteen digits
      {-9999999999999999, true},
      {10000000000000000, true},       // 10^12 euros, no decimals
      {10000000000000001, false},      // 1000000000000.0001
      {1234567890123456000, true},     // 123456789012345.6: sixteen digits
      {1234567890123456700, false},    // 123456789012345.67: seventeen
      {9223372036854770000, true},     // 922337203685477 whole euros
      {9223372036854775807, false},    // the top of the range rounds past it
      {-9223372036854775807 - 1, false},
  };
  for (const Case& c : amounts) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(StoresExactly(Currency::FromRaw(c.raw)), c.exact);
  }
}

// Each output line holds at most 64 characters of the value, whether quoted or written as #codes.
// An apostrophe in position 64 goes out as #39 after the 63-character run. A 64-character value
// fits on the property line itself. Each case must also read back unchanged.
TEST(return_data_record_text, LongTextsBreakEverySixtyFourCharacters) {
  struct Case {
    std::u16string value;
    std::string written;
  };
  const std::string a63(63, 'a'), a64(64, 'a');
  const Case cases[] = {
      {std::u16string(64, u'a'), " = '" + a64 + "'\n"},
      {std::u16string(65, u'a'), " = \n    '" + a64 + "' +\n    'a'\n"},
      {std::u16string(63, u'a') + u"'b", " = \n    '" + a63 + "'#39 +\n    'b'\n"},
      {std::u16string(128, u'a'), " = \n    '" + a64 + "' +\n    '" + a64 + "'\n"},
      {std::u16string(64, u'\t') + u"x", " = \n    " + [] {
         // Sixty-four tab codes fill one line, so the following 'x' starts a new one.
         std::string codes;
         for (int i = 0; i < 64; ++i) codes += "#9";
         return codes;
       }() + " +\n    'x'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.size());
    TLA_Werknemer w;
    w.LbTab = c.value;
    const std::string text = RecordToText(w);
    const std::string expected = Crlf("  Persistent.LbTab" + c.written);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(TextToRecord<TLA_Werknemer>(text)->LbTab, c.value);
  }
}

// Fills every property with edge values and expects GetValue to match after writing and reading
// back. The texts cover quotes, control characters, a surrogate pair, a leading zero character and
// lengths around the 64-character break.
TEST(return_data_record_text, EveryRecordTypeRoundTrips) {
  const std::u16string texts[] = {
      u"", u"'", u"''", u"O'Brien 's-Hertogenbosch", u"tab\there\r\nnew line\x7f",
      u"\u00E9\u00FC\u20AC\U0001F600", std::u16string(63, u'x'), std::u16string(64, u'x'),
      std::u16string(65, u'\''), std::u16string(129, u'\u00E9'), std::u16string(1, u'\0') + u"a",
  };
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(text.size());
    TLA_Werknemer w;
    for (const Property<TLA_Werknemer>& p : WerknemerProperties()) {
      // Indexed texts read back cleaned, so only clean values round-trip there.
      if (p.type() == PropertyType::Text) SetValue(w, p, p.index != 0 ? CleanText(text) : text);
    }
    // The Char property takes the text's first code unit, or the zero character when the text is
    // empty.
    w.CdBepTd = text.empty() ? u'\0' : text[0];
    w.DatAanv = 40544.1;
    // A negative date and 2958465 check that signs and seven whole digits keep their exact value.
    w.Gebdat = -700.75;
    w.Uitdienst = 2958465;
    w.CAO = INT32_MIN;
    w.IndSA43 = true;
    const auto back = TextToRecord<TLA_Werknemer>(RecordToText(w));
    for (const Property<TLA_Werknemer>& p : WerknemerProperties()) {
      EXPECT_EQ(GetValue(*back, p), GetValue(w, p)) << p.name;
    }
  }
  TLA_Nominatief n;
  int64_t raw = 1;
  for (const Property<TLA_Nominatief>& p : NominatiefProperties()) {
    // Each amount is the last one times -7, mod 10^14. Starting from raw 1 this gives -7, 49, -343
    // and so on, with signs alternating. Every value stays under fourteen digits, well inside what
    // StoresExactly allows.
    if (p.type() == PropertyType::Currency) SetValue(n, p, Currency::FromRaw(raw = raw * -7 % 100000000000000));
  }
  // Sixteen digits, the most that still stores exactly.
  n.LnLbPh = Currency::FromRaw(1234567890123456);  // twelve whole digits and four decimals
  n.AantVerlU = UINT32_MAX;
  n.DatEindTv = 40574;
  const auto n_back = TextToRecord<TLA_Nominatief>(RecordToText(n));
  for (const Property<TLA_Nominatief>& p : NominatiefProperties()) {
    EXPECT_EQ(GetValue(*n_back, p), GetValue(n, p)) << p.name;
  }
  TLA_Collectief c;
  int32_t value = 0;
  for (const Property<TLA_Collectief>& p : CollectiefProperties()) {
    // Adding 1000003 each time gives every integer property a distinct value, so swapped fields
    // would show.
    if (p.type() == PropertyType::Integer) SetValue(c, p, value += 1000003);
  }
  c.DatAanvTv = 40544;
  const auto c_back = TextToRecord<TLA_Collectief>(RecordToText(c));
  for (const Property<TLA_Collectief>& p : CollectiefProperties()) {
    EXPECT_EQ(GetValue(*c_back, p), GetValue(c, p)) << p.name;
  }
}

// The SofiNr setter writes the "[W]" log line. Str, an indexed text, loses its tab to cleaning on
// the way in, while HuisNrToev keeps it. Reading creates no period records.
TEST(return_data_record_text, ReadingGoesThroughTheSetters) {
  LogCapture log;
  const auto w = TextToRecord<TLA_Werknemer>("object TPExt\r\n  Persistent.SofiNr = 'x'\r\nend\r\n");
  EXPECT_EQ(w->SofiNr, u"x");
  const auto cleaned = TextToRecord<TLA_Werknemer>(
      "object TPExt\r\n  Persistent.Str = 'a'#9'b'\r\n  Persistent.HuisNrToev = 'a'#9'b'\r\nend\r\n");
  EXPECT_EQ(cleaned->Str, u"ab");
  EXPECT_EQ(cleaned->HuisNrToev, u"a\tb");
  EXPECT_TRUE(cleaned->Nominatieven.empty());
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"[W] Werknemer sofi x aangemaakt"});
}

// 1.23456 rounds to raw 12346 at four decimals, and 2E2 reads as 200 euros. The text may end at
// "END" with no line break.
TEST(return_data_record_text, ReaderAcceptsTheFormsOfTheTextFormat) {
  // Names in any case, '' inside quotes, "+" joins, an integer for an amount,
  // Windows-1252 bytes inside quotes.
  const auto n = TextToRecord<TLA_Nominatief>(
      "OBJECT tpext\n persistent.aantsv = 3\n  Persistent.LnLbPh = 5\n"
      "  Persistent.BijdrZvw = 1.23456\n  Persistent.Reisk = 2E2\nEND");
  EXPECT_EQ(n->AantSV, 3u);
  EXPECT_EQ(n->LnLbPh, Currency::FromEuros(5));
  EXPECT_EQ(n->BijdrZvw, Currency::FromRaw(12346));
  EXPECT_EQ(n->Reisk, Currency::FromEuros(200));
  const auto w = TextToRecord<TLA_Werknemer>(
      "object TPExt\r\n  Persistent.LbTab = \r\n    'it''s' +\r\n    #65'\x80'\r\nend\r\n");
  EXPECT_EQ(w->LbTab, u"it'sA\u20AC");
}

TEST(return_data_record_text, WrittenLayoutMixedWithOtherFormsReadsTheSame) {
  // Lines in the writer's layout next to values only the general reader
  // takes (exponent, sign, part of a day, spaces, "\n" alone): each line
  // gives its value, and an error names the right line.
  const auto n = TextToRecord<TLA_Nominatief>(Crlf(
      "object TPExt\n"
      "  Persistent.AantSV = 21\n"
      "  Persistent.BijdrZvw = 2E2\n"
      "  Persistent.DatAanvTv = 40634.500000000000000000\n"
      "  Persistent.DatEindTv = 40663.000000000000000000\n"
      "  Persistent.LnLbPh = +12.345650000000000000\n"
      "  Persistent.LnSV =  7.000000000000000000\n"
      "  Persistent.RisGrp = -3\n"
      "end\n"));
  EXPECT_EQ(n->AantSV, 21u);
  EXPECT_EQ(n->BijdrZvw, Currency::FromEuros(200));
  EXPECT_EQ(n->DatAanvTv, 40634.5);
  EXPECT_EQ(n->DatEindTv, 40663.0);
  EXPECT_EQ(n->LnLbPh, Currency::FromRaw(123456));  // a tie goes to even
  EXPECT_EQ(n->LnSV, Currency::FromEuros(7));
  EXPECT_EQ(n->RisGrp, -3);
  const auto w = TextToRecord<TLA_Werknemer>(
      Crlf("object TPExt\n  Persistent.IndPkAgh = True\n  Persistent.CdBepTd = 'A'\n"
           "  Persistent.IndZW = true\n  Persistent.Gesl = 2\n  Persistent.SofiNr = '123'\nend\n"));
  EXPECT_TRUE(w->IndPkAgh);
  EXPECT_EQ(w->CdBepTd, u'A');
  EXPECT_TRUE(w->IndZW);
  EXPECT_EQ(w->Gesl, 2);
  EXPECT_EQ(w->SofiNr, u"123");
  try {
    TextToRecord<TLA_Nominatief>(Crlf("object TPExt\n  Persistent.AantSV = 1\n  Persistent.AantVerlU = 2\n"
                                      "  Persistent.LnSV = 1.5x\nend\n"));
    ADD_FAILURE() << "no error";
  } catch (const RecordTextError& e) {
    // A malformed value here gives the property-line message, not an invalid-value one.
    EXPECT_STREQ(e.what(), "regel 4: verwacht een eigenschap Persistent.<naam>");
  }
}

TEST(return_data_record_text, UnreadableTextsGiveAnErrorNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"object TPExt\n  Persistent.Onbekend = 1\nend", "regel 2: onbekende eigenschap Onbekend"},
      {"object TPExt\n  Persistent.CAO = abc\nend", "regel 2: ongeldige waarde voor CAO (Integer)"},
      {"object TPExt\n  Persistent.CAO = 3000000000\nend", "ongeldige waarde voor CAO"},
      {"object TPExt\n  Persistent.CAO = 1.5\nend", "ongeldige waarde voor CAO"},
      {"object TPExt\n  Persistent.IndWW = Ja\nend", "ongeldige waarde voor IndWW (Boolean)"},
      {"object TPExt\n  Persistent.CdZvw = 'AB'\nend", "ongeldige waarde voor CdZvw (Char)"},
      {"object TPExt\n  Persistent.Str = 'open\nend", "regel 2: tekst zonder afsluitende apostrof"},
      {"object TPExt\n  Persistent.Str = #70000\nend", "ongeldige tekencode"},
      {"object TPExt\n  Persistent.Str = 'a' +\nend", "verwacht tekst na +"},
      {"object TPExt\n  Persistent.Str = 5\nend", "ongeldige waarde voor Str (Text)"},
      {"object TPExt\n  Persistent.DatAanv = 'x'\nend", "ongeldige waarde voor DatAanv (Date)"},
      {"object TPExt\n  Persistent.CAO 5\nend", "verwacht \"=\""},
      {"object TPExt\n  CAO = 5\nend", "verwacht een eigenschap Persistent.<naam>"},
      {"object TPExt\n  Persistent.CAO = 5\n", "regel 3: verwacht \"end\""},
      {"object TPExt\nend\nobject", "tekst na \"end\""},
      {"object TFoo\nend", "regel 1: verwacht \"object TPExt\""},
      {"", "verwacht \"object TPExt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      TextToRecord<TLA_Werknemer>(c.text);
      ADD_FAILURE() << "no error";
    } catch (const RecordTextError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // AantSV is unsigned, so -1 is rejected rather than wrapped.
  EXPECT_THROW(TextToRecord<TLA_Nominatief>("object TPExt\n Persistent.AantSV = -1\nend"), RecordTextError);
  EXPECT_THROW(TextToRecord<TLA_Nominatief>("object TPExt\n Persistent.LnSV = 1e400\nend"), RecordTextError);
  // 99999999999999999 euros is far above the largest amount, 922337203685477 euros, so it cannot
  // be scaled to raw ten-thousandths.
  EXPECT_THROW(TextToRecord<TLA_Nominatief>("object TPExt\n Persistent.LnSV = 99999999999999999\nend"),
               RecordTextError);
}

}  // namespace
}  // namespace tavinor::return_data

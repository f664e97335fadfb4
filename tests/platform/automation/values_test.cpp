// The automation types: VARIANT coercions, BSTR layout and text, GUIDs.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "platform/automation/error_info.h"
#include "platform/automation/text.h"
#include "platform/automation/variant.h"
#include "platform/values/automation_date.h"

namespace tavinor::automation {
namespace {

Variant Text(const char* text) { return Variant(std::string_view(text)); }
Variant Cy(int64_t raw) { return Variant(Currency::FromRaw(raw)); }
Variant Day(double date) { return Variant(DateValue{date}); }

// Compares type and value (texts as UTF-8).
void ExpectSame(const Variant& actual, const Variant& expected) {
  // The type is asserted first so that a mismatch stops here, before a union member the actual
  // value does not hold is read; a failed ASSERT returns from ExpectSame only, not from the
  // calling test.
  ASSERT_EQ(actual.type(), expected.type());
  switch (expected.type()) {
    case VT_I4: EXPECT_EQ(actual.get().lVal, expected.get().lVal); break;
    case VT_R8: case VT_DATE: EXPECT_EQ(actual.get().dblVal, expected.get().dblVal); break;
    case VT_BOOL: EXPECT_EQ(actual.get().boolVal, expected.get().boolVal); break;
    case VT_CY: EXPECT_EQ(actual.get().cyVal.int64, expected.get().cyVal.int64); break;
    case VT_BSTR: EXPECT_EQ(ToUtf8(actual.get().bstrVal), ToUtf8(expected.get().bstrVal)); break;
    // Types without a case here, such as VT_EMPTY, are compared by type alone.
    default: break;
  }
}

TEST(automation_variant, ConversionsAsAScriptExpectsThem) {
  // A date is a serial day number plus a fraction of the day, so jan31 + 0.5 is 12:00:00 and jan31
  // + 0.75 is 18:00:00 in the time cases.
  const double jan31 = EncodeDate(2012, 1, 31);
  // Ties round to even at each target's step: Cy(-25000) is -2.5 and becomes -2; 0.00005 is half
  // of the 0.0001 Currency step and becomes raw 0; "1234.56785" is raw 12345678.5 and becomes
  // 12345678; "-0.000051" lies past the half step, so it becomes raw -1.
  struct Case {
    const char* what;
    Variant from;
    VARTYPE to;
    Variant expected;
  } cases[] = {
      {"text to integer", Text("12"), VT_I4, Variant(12)},
      {"padded text to integer", Text(" -7 "), VT_I4, Variant(-7)},
      {"double to integer rounds half to even", Variant(2.5), VT_I4, Variant(2)},
      {"double to integer rounds half to even (odd)", Variant(3.5), VT_I4, Variant(4)},
      {"Currency to integer rounds half to even", Cy(-25000), VT_I4, Variant(-2)},
      {"true to integer", Variant(true), VT_I4, Variant(-1)},
      {"empty to integer", Variant(), VT_I4, Variant(0)},
      {"double to Currency", Variant(1.5), VT_CY, Cy(15000)},
      {"double to Currency ties to even", Variant(0.00005), VT_CY, Cy(0)},
      {"integer to Currency", Variant(-3), VT_CY, Cy(-30000)},
      {"text to Currency is exact", Text("1234.56785"), VT_CY, Cy(12345678)},
      {"text to Currency rounds up past the tie", Text("-0.000051"), VT_CY, Cy(-1)},
      {"Currency to double", Cy(12345), VT_R8, Variant(1.2345)},
      {"text to double", Text("1e3"), VT_R8, Variant(1000.0)},
      {"non-zero to true", Variant(2), VT_BOOL, Variant(true)},
      {"zero to false", Variant(0.0), VT_BOOL, Variant(false)},
      {"Currency to true", Cy(1), VT_BOOL, Variant(true)},
      {"text True to true", Text("true"), VT_BOOL, Variant(true)},
      {"text 0 to false", Text("0"), VT_BOOL, Variant(false)},
      {"ISO text to date", Text("2012-01-31"), VT_DATE, Day(jan31)},
      {"ISO text with time to date", Text("2012-01-31 12:00:00"), VT_DATE, Day(jan31 + 0.5)},
      {"double to date", Variant(jan31), VT_DATE, Day(jan31)},
      {"date to text", Day(jan31), VT_BSTR, Text("2012-01-31")},
      {"date and time to text", Day(jan31 + 0.75), VT_BSTR, Text("2012-01-31 18:00:00")},
      {"integer to text", Variant(-42), VT_BSTR, Text("-42")},
      {"double to text, shortest", Variant(0.1), VT_BSTR, Text("0.1")},
      {"Currency to text without trailing zeros", Cy(-12340000), VT_BSTR, Text("-1234")},
      {"Currency fraction to text", Cy(15), VT_BSTR, Text("0.0015")},
      {"true to text", Variant(true), VT_BSTR, Text("True")},
      {"empty to text", Variant(), VT_BSTR, Text("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Variant converted;
    // Put hands over the emptied inner VARIANT as the destination; ASSERT stops the whole test at
    // the first failing case, and SCOPED_TRACE names that case in the failure output.
    ASSERT_EQ(VariantChangeType(converted.Put(), &c.from.get(), 0, c.to), S_OK);
    ExpectSame(converted, c.expected);
  }
}

TEST(automation_variant, FailedConversionsAreErrorsNeverZero) {
  struct Case {
    const char* what;
    Variant from;
    VARTYPE to;
    // The overflow cases sit just past each range: "2147483648" is one more than the largest
    // 32-bit integer, and "922337203685478" exceeds the largest Currency, 9223372036854775807 /
    // 10000 = 922337203685477.5807. NaN counts as overflow, not a type mismatch, and 2011-02-29
    // fails because 2011 is not a leap year.
    HRESULT status;
  } cases[] = {
      {"letters to integer", Text("twelve"), VT_I4, DISP_E_TYPEMISMATCH},
      {"empty text to integer", Text(""), VT_I4, DISP_E_TYPEMISMATCH},
      {"trailing junk to double", Text("1.5x"), VT_R8, DISP_E_TYPEMISMATCH},
      {"locale comma to Currency", Text("1,5"), VT_CY, DISP_E_TYPEMISMATCH},
      {"text to boolean", Text("yes"), VT_BOOL, DISP_E_TYPEMISMATCH},
      {"Dutch date to date", Text("31-01-2012"), VT_DATE, DISP_E_TYPEMISMATCH},
      {"impossible day to date", Text("2011-02-29"), VT_DATE, DISP_E_TYPEMISMATCH},
      {"too large for an integer", Variant(3e9), VT_I4, DISP_E_OVERFLOW},
      {"text too large for an integer", Text("2147483648"), VT_I4, DISP_E_OVERFLOW},
      {"too large for Currency", Variant(1e16), VT_CY, DISP_E_OVERFLOW},
      {"NaN to integer", Variant(std::numeric_limits<double>::quiet_NaN()), VT_I4, DISP_E_OVERFLOW},
      {"text too large for Currency", Text("922337203685478"), VT_CY, DISP_E_OVERFLOW},
      {"date out of range to text", Day(1e12), VT_BSTR, DISP_E_OVERFLOW},
      {"null object to text", Variant(static_cast<IDispatch*>(nullptr)), VT_BSTR, DISP_E_TYPEMISMATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target starts out holding 12345, so a conversion that left the old value in place, or
    // wrote 0, would show up in the type check.
    Variant target(12345);
    EXPECT_EQ(VariantChangeType(target.Put(), &c.from.get(), 0, c.to), c.status);
    EXPECT_EQ(target.type(), VT_EMPTY);  // Put cleared it; a failure writes nothing
  }
  // The C++ wrapper reports the same failure as a thrown Error instead of a status.
  EXPECT_THROW(Text("abc").ToInt(), Error);
}

TEST(automation_variant, CopyOwnsItsTextAndConversionMayBeInPlace) {
  auto original = std::make_unique<Variant>(std::string_view("Loon"));
  Variant copy = *original;
  // Different BSTR pointers show that the copy allocated its own string, so freeing the original
  // on the next line must leave the copy readable.
  EXPECT_NE(copy.get().bstrVal, original->get().bstrVal);
  original.reset();
  EXPECT_EQ(copy.ToText(), "Loon");
  VARIANT in_place;
  VariantInit(&in_place);
  in_place.vt = VT_I4;
  in_place.lVal = 7;
  // Source and destination are the same VARIANT, so the integer is read before the text is written
  // into it.
  ASSERT_EQ(VariantChangeType(&in_place, &in_place, 0, VT_BSTR), S_OK);
  EXPECT_EQ(ToUtf8(in_place.bstrVal), "7");
  // VariantClear frees the BSTR made by the conversion and resets the type to VT_EMPTY.
  EXPECT_EQ(VariantClear(&in_place), S_OK);
  EXPECT_EQ(in_place.vt, VT_EMPTY);
}

TEST(automation_text, BstrHasByteLengthPrefixAndUtf16) {
  BSTR text = AllocBstr(std::string_view("Zo\xc3\xab \xf0\x9f\x98\x80"));  // "Zoë 😀"
  ASSERT_NE(text, nullptr);
  uint32_t prefix = 0;
  // The four bytes just before the BSTR pointer hold its length in bytes, not counting the
  // terminator: 6 UTF-16 units × 2 = 12.
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - 4, 4);
  EXPECT_EQ(SysStringLen(text), 6u);  // Z o ë space and a surrogate pair
  EXPECT_EQ(prefix, 12u);
  EXPECT_EQ(SysStringByteLen(text), 12u);
  // The terminator follows the 6 units, and index 4 is the first unit of the surrogate pair (Z=0,
  // o=1, ë=2, space=3).
  EXPECT_EQ(text[6], 0);
  EXPECT_EQ(text[4], 0xD83D);
  EXPECT_EQ(ToUtf8(text), "Zo\xc3\xab \xf0\x9f\x98\x80");
  SysFreeString(text);
  // A null BSTR counts as empty text for length and conversion, and freeing it is allowed.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(ToUtf8(static_cast<BSTR>(nullptr)), "");
  SysFreeString(nullptr);
}

TEST(automation_text, BrokenTextBecomesReplacementCharacters) {
  // Each undecodable byte becomes one U+FFFD: the stray 0xff gives one, and the overlong two-byte
  // sequence gives two, one per byte. A lone high surrogate in UTF-16 also becomes one U+FFFD in
  // UTF-8.
  EXPECT_EQ(Bstr("a\xff" "b").Utf8(), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(ToUtf16("\xc0\xaf"), u"\uFFFD\uFFFD");  // overlong
  const char16_t lone[] = {u'x', 0xD800, u'y'};
  EXPECT_EQ(ToUtf8(std::u16string_view(lone, 3)), "x\xef\xbf\xbdy");
}

TEST(automation_guid, ParsesAndPrintsTheRegistryForm) {
  // GuidLiteral is constexpr, so the text is parsed at compile time; Data4[7] is its last byte.
  constexpr GUID kalvor = GuidLiteral("{7EF2F8C5-A4DC-11D4-A432-0040F68C0547}");
  EXPECT_EQ(kalvor.Data1, 0x7EF2F8C5u);
  EXPECT_EQ(kalvor.Data4[7], 0x47);
  EXPECT_EQ(FormatGuid(kalvor), "{7EF2F8C5-A4DC-11D4-A432-0040F68C0547}");
  GUID parsed{};
  // ParseGuid accepts lowercase and omitted braces, while FormatGuid always prints uppercase
  // inside braces.
  ASSERT_TRUE(ParseGuid("7ef2f8c5-a4dc-11d4-a432-0040f68c0547", parsed));
  EXPECT_TRUE(parsed == kalvor);
  // The rejected forms are: empty, one digit short, a non-hex digit, a hyphen moved by one place,
  // and a closing brace without an opening one.
  for (const char* bad : {"", "{7EF2F8C5-A4DC-11D4-A432-0040F68C054}", "{7EF2F8C5-A4DC-11D4-A432-0040F68C054G}",
                          "{7EF2F8C5A4DC-11D4-A432-0040F68C05470}", "7EF2F8C5-A4DC-11D4-A432-0040F68C0547}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseGuid(bad, parsed));
  }
}

TEST(automation_error_info, BelongsToTheThreadAndIsTakenOnce) {
  SetErrorInfo("Sofinummer is ongeldig", "Rovena.LAWerknemer");
  // The flag starts true, so the test also fails if the thread never assigns it.
  bool other_thread_saw_some = true;
  std::thread([&] {
    other_thread_saw_some = TakeErrorInfo().has_value();
    // This is set on the other thread only, and must not replace the main thread's pending error.
    SetErrorInfo("other", "other");
  }).join();
  EXPECT_FALSE(other_thread_saw_some);
  const std::optional<ErrorInfo> info = TakeErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->description, "Sofinummer is ongeldig");
  EXPECT_EQ(info->source, "Rovena.LAWerknemer");
  // TakeErrorInfo clears what it returns, so a second call finds nothing.
  EXPECT_FALSE(TakeErrorInfo().has_value());
  EXPECT_THROW(Check(E_UNEXPECTED), Error);
  // Check throws Error for a failure code and passes success codes back unchanged, including
  // S_FALSE.
  EXPECT_EQ(Check(S_FALSE), S_FALSE);
}

}  // namespace
}  // namespace tavinor::automation

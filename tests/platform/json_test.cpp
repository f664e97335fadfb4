// The JSON reader, writer and error locator the command-line clients share.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/json/error_locator.h"
#include "platform/json/reader.h"
#include "platform/json/writer.h"

namespace tavinor::json {
namespace {

// Records what the reader hands over, one line per value.
class Recorder : public Handler {
 public:
  // Each callback appends one line, so the whole order of events can be checked against a single
  // string; End closes objects and arrays alike.
  std::string log;
  void BeginObject() override { log += "{\n"; }
  void BeginArray() override { log += "[\n"; }
  void End() override { log += "end\n"; }
  void Key(std::string_view name) override { log += "key " + std::string(name) + "\n"; }
  void String(std::string_view text) override { log += "text " + std::string(text) + "\n"; }
  void NumberValue(const Number& n) override {
    // Indexed by the numeric value of Number::Kind, so this order must match the enum's: signed,
    // unsigned, float, out of range.
    static const char* kinds[] = {"signed", "unsigned", "float", "out of range"};
    char real[32];
    log += std::string(kinds[static_cast<int>(n.kind)]) + " " + std::string(n.literal) + " = ";
    switch (n.kind) {
      case Number::Kind::Signed: log += std::to_string(n.signed_integer); break;
      case Number::Kind::Unsigned: log += std::to_string(n.unsigned_integer); break;
      case Number::Kind::Float: log += std::string(real, std::to_chars(real, real + 32, n.real).ptr); break;
      case Number::Kind::OutOfRange: log += "?"; break;
    }
    // Whole is printed apart from the kind: in the expected log -0, 12 and 18446744073709551616
    // (too big for 64 bits, so it arrives as a float) carry it, while 1e2 does not although its
    // value is 100.
    log += n.whole ? " whole\n" : "\n";
  }
  void Boolean(bool value) override { log += value ? "true\n" : "false\n"; }
  void Null() override { log += "null\n"; }
};

TEST(platform_json, ReaderHandsOverValuesInOrderWithTheirLiterals) {
  // The constructor argument is the nesting limit, as the refusal test shows with 3.
  Reader reader(100);
  Recorder r;
  // 9223372036854775808 is one above the largest signed 64-bit value, so it is handed over as
  // unsigned; the escaped key character comes back as the UTF-8 bytes C3 A9.
  ASSERT_TRUE(reader.Read(R"( {"b": [-0, 12, 9223372036854775808, 1e2, 2.50, 18446744073709551616, 1e400],
                             "a\u00e9": "x\ty", "t": true, "n": null, "o": {}} )",
                          r));
  EXPECT_EQ(r.log,
            "{\nkey b\n[\n"
            "signed -0 = 0 whole\n"
            "signed 12 = 12 whole\n"
            "unsigned 9223372036854775808 = 9223372036854775808 whole\n"
            "float 1e2 = 100\n"
            "float 2.50 = 2.5\n"
            "float 18446744073709551616 = 18446744073709551616 whole\n"
            "out of range 1e400 = ?\n"
            "end\nkey a\xC3\xA9\ntext x\ty\nkey t\ntrue\nkey n\nnull\nkey o\n{\nend\nend\n");
}

TEST(platform_json, ReaderRefusesWhatIsNotOneJsonValue) {
  // With a limit of 3, four nested arrays are refused and three accepted; the other texts each
  // break one rule: trailing text, a trailing comma, a missing colon, a leading zero, a raw tab in
  // a string, a lone surrogate, a stray byte, a byte-order mark.
  Reader reader(3);
  for (const char* text : {"", " ", "{} x", "1 2", "[1,]", "{\"a\" 1}", "tru", "nul", "01", "\"a\tb\"",
                           "\"\\ud800\"", "\"\xff\"", "[[[[1]]]]", "{\"a\":1", "[1]]", "\xef\xbb\xbf{}", "[1e400, 1x]", "1e400 1"}) {
    SCOPED_TRACE(text);
    Recorder r;
    EXPECT_FALSE(reader.Read(text, r));
  }
  Recorder r;
  EXPECT_TRUE(reader.Read("[[[1]]]", r));  // as deep as allowed
}

TEST(platform_json, LocatorNamesLineColumnAndFault) {
  const struct {
    std::string text;
    LocatorRules rules;
    const char* message;
  } cases[] = {
      {"{\"a\": [1,\n  2,\n  ]}", {}, "line 3, column 3: expected a value"},
      {"\"\\ud800x\"", {}, "line 1, column 2: a \\u escape of half a surrogate pair"},
      {"[\"ok\", \"\xC3\"]", {}, "line 1, column 9: a byte that is not UTF-8"},
      {"[[[]]]", {.max_depth = 1}, "line 1, column 3: nested too deeply"},
      {"{\"a\": 1, \"a\": 2}", {.refuse_repeated_members = false}, nullptr},
      {"{\"a\": 1, \"\\u0061\": 2}", {}, "line 1, column 10: member \"a\" given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Columns count bytes from 1: in the UTF-8 case the bad byte is the ninth, and in the
    // repeated-member case the second key starts at column 10, compared with "a" after its escape
    // is undone.
    const std::optional<std::string> fault = LocateError(c.text, c.rules);
    if (c.message == nullptr) {
      // gtest streams the message only when the expectation fails, that is when fault holds a
      // value, so the dereference runs only then.
      EXPECT_FALSE(fault) << *fault;
    } else {
      // A missing fault shows as "none", so the failure still prints the expected message.
      EXPECT_EQ(fault.value_or("none"), c.message);
    }
  }
}

std::string ToChars(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(platform_json, NumbersAreWrittenAsToCharsWritesThem) {
  std::vector<double> values = {0.0, -0.0, 1e5, 99999, -99999, 100000, 1e6, 123456789, 999999999, 0.1, 0.01, 0.05,
                                -0.05, 1e13 - 0.01, 1e13 + 0.5, 9999999999999.99, 1e15, 1e21, 5e-324, 1.0 / 3,
                                2625.23, 36000, 13500.5, std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(), 4503599627370495.5};
  // Every cent from -2000 to 2000, then random values across plus and minus 1e14 with two rounded
  // variants each, cover both short decimals and long digit strings.
  for (long long cents = -200000; cents <= 200000; ++cents) values.push_back(static_cast<double>(cents) / 100);
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> wide(-1e14, 1e14);
  for (int i = 0; i < 100000; ++i) {
    const double value = wide(random);
    values.push_back(value);
    values.push_back(std::round(value) / 100);
    values.push_back(std::round(value / 1e6) / 100);
  }
  // The default writer must give exactly std::to_chars' shortest round-trip text, with bare commas
  // between elements.
  JsonWriter out;
  std::string expected = "[";
  out.BeginArray();
  for (double value : values) {
    if (expected.size() > 1) expected += ',';
    expected += ToChars(value);
    out.Number(value);
  }
  out.EndArray();
  expected += ']';
  EXPECT_EQ(out.text(), expected);
}

TEST(platform_json, WritesEveryLayoutAndQuotesText) {
  const struct {
    JsonWriter::Layout layout;
    const char* text;
  } layouts[] = {
      {JsonWriter::Layout::Compact, R"({"a":[1,false,null],"b":"x","c":{},"d":[]})"},
      {JsonWriter::Layout::Spaced, R"({"a": [1, false, null], "b": "x", "c": {}, "d": []})"},
      {JsonWriter::Layout::Indented, "{\n  \"a\": [\n    1,\n    false,\n    null\n  ],\n  \"b\": \"x\",\n"
                                     "  \"c\": {},\n  \"d\": []\n}"},
  };
  // Key and PlainKey give the same text for these names in every layout; empty objects and arrays
  // stay as {} and [] even when indented.
  for (const auto& l : layouts) {
    JsonWriter out(l.layout);
    out.BeginObject();
    out.Key("a");
    out.BeginArray();
    out.Integer(1);
    out.Boolean(false);
    out.Null();
    out.EndArray();
    out.PlainKey("b");
    out.String("x");
    out.PlainKey("c");
    out.BeginObject();
    out.EndObject();
    out.PlainKey("d");
    out.BeginArray();
    out.EndArray();
    out.EndObject();
    EXPECT_EQ(out.text(), l.text);
  }
  EXPECT_EQ(JsonQuote("a\"b\\c\r\n\x01\xE2\x82\xAC"), "\"a\\\"b\\\\c\\r\\n\\u0001\xE2\x82\xAC\"");
  EXPECT_EQ(JsonQuote("caf\xE9"), "\"caf\xEF\xBF\xBD\"");  // not UTF-8: written as U+FFFD
  // Backspace and form feed: spelled out in the shortest form, short in the pointed one.
  EXPECT_EQ(JsonQuote("\b\f"), R"("\u0008\u000c")");
  EXPECT_EQ(JsonQuote("\b\f", JsonWriter::Form::Pointed), R"("\b\f")");
}

}  // namespace
}  // namespace tavinor::json

// The kalvor client's own JSON reading and writing against the forms it
// must keep: a document means what nlohmann::json makes of it (and fails
// with its message), and a number is written as std::to_chars writes it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/kalvor/json_reader.h"
#include "tools/kalvor/json_writer.h"

namespace kalvor_test {
namespace {

using Json = nlohmann::ordered_json;

// Inputs the small parser takes and inputs it leaves to nlohmann::json.
TEST(calc_automation_kalvor_json, DocumentsReadAsNlohmannReadsThem) {
  const char* inputs[] = {
      R"({"inputs": {"Tijdvak": 3, "Einddatum": "2011-06-30", "DagenSvw": 21.75, "x": [true, false, null, -0, -12]}})",
      R"( {"a":{"b":{"c":[[],{},[{}]]}}} )",
      R"({"a": 1, "a": 2, "b": 3, "A": 4})",                  // a repeated key: first place, last value
      R"({"Naam": "Sal\u00e1ris \"x\" \\ \n \ud83d\ude00", "b": "\u20ac"})",  // escapes, non-ASCII
      "{\"n\": 1E3, \"m\": 1e-2, \"k\": 0.30000000000000004, \"big\": 12345678901234567890}",
      "{\"u\": 18446744073709551615, \"v\": 18446744073709551616, \"w\": -9223372036854775809}",
      "{\"a\": 123456789012345678, \"b\": 1234567890123456789, \"c\": -0.0, \"d\": 5e-324}",
      "\xef\xbb\xbf{\"bom\": 1}",
      "[1, 2,]", "{\"a\": 1,}", "{\"a\" 1}", "01", "1.", "-", ".5", "tru", "\"a\tb\"", "{\"a\": \"\\x\"}",
      "{\"a\": \"\\ud800\"}", "\"\xff\"", "{} x", "", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    tavinor::kalvor::JsonDocument document;
    Json expected;
    try {
      expected = Json::parse(input);
    } catch (const Json::parse_error& e) {
      std::string message = e.what();
      message.erase(0, message.find("] ") + 2);
      try {
        document.Parse(input);
        ADD_FAILURE() << "read without an error";
      } catch (const tavinor::kalvor::JsonSyntaxError& error) {
        EXPECT_EQ(error.what(), "invalid JSON: " + message);
      }
      continue;
    }
    document.Parse(input);
    EXPECT_EQ(document.Dump(document.root()), expected.dump());
  }
}

std::string ToChars(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(calc_automation_kalvor_json, NumbersAreWrittenAsToCharsWritesThem) {
  std::vector<double> values = {0.0, -0.0, 1e5, 99999, -99999, 100000, 1e6, 123456789, 999999999, 0.1, 0.01, 0.05,
                                -0.05, 1e13 - 0.01, 1e13 + 0.5, 9999999999999.99, 1e15, 1e21, 5e-324, 1.0 / 3,
                                2625.23, 36000, 13500.5, std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(), 4503599627370495.5};
  for (long long cents = -200000; cents <= 200000; ++cents) values.push_back(static_cast<double>(cents) / 100);
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> wide(-1e14, 1e14);
  for (int i = 0; i < 100000; ++i) {
    const double value = wide(random);
    values.push_back(value);
    values.push_back(std::round(value) / 100);
    values.push_back(std::round(value / 1e6) / 100);
  }
  tavinor::kalvor::JsonWriter out;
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

}  // namespace
}  // namespace kalvor_test

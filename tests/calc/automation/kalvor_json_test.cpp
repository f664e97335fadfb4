// The kalvor client's JSON reading against the meaning cases have always
// had: a document means what nlohmann::json makes of it, and fails with its
// message.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/kalvor/json_reader.h"

namespace kalvor_test {
namespace {

using Json = nlohmann::ordered_json;

// Well-formed documents, the rules where readers differ, and malformed ones.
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
      "{\"a\": \"\\ud800\"}", "\"\xff\"", "{} x", "", "1e400", "[1, -1e400]", "\xef\xbb", " \xef\xbb\xbf" "1",
      "{\"a\": {\"b\": 1, \"b\": [2]}, \"a\": {\"c\": 3}}", "[\"\\u0000\", \"\xc3\xa9\"]", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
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
    } catch (const Json::out_of_range& e) {
      // A number too large for a double: nlohmann::json's own error text, as always.
      try {
        document.Parse(input);
        ADD_FAILURE() << "read without an error";
      } catch (const tavinor::kalvor::JsonNumberOverflow& error) {
        EXPECT_STREQ(error.what(), e.what());
      }
      continue;
    }
    document.Parse(input);
    EXPECT_EQ(document.Dump(document.root()), expected.dump());
  }
}

// Small changes to a case, byte by byte: read alike or refused alike, with
// nlohmann::json's message.
TEST(calc_automation_kalvor_json, ChangedDocumentsReadAsNlohmannReadsThem) {
  const std::string seed = R"({"inputs": {"Tijdvak": 3, "Loon": -2500.50, "Naam": "Z\u00f6e", "x": [true, null, 1e2]}})";
  const std::string bytes = "{}[],:\"\\ -+.eE0123456789tfnulx\t\n\xc3\xa9";
  std::mt19937 random(19);
  tavinor::kalvor::JsonDocument document;
  for (int round = 0; round < 3000; ++round) {
    std::string input = seed;
    for (int change = 0; change < 1 + round % 3; ++change) {
      const std::size_t at = random() % (input.size() + 1);
      const char byte = bytes[random() % bytes.size()];
      switch (random() % 3) {
        case 0: if (at < input.size()) input[at] = byte; break;
        case 1: input.insert(at, 1, byte); break;
        default: if (at < input.size()) input.erase(at, 1); break;
      }
    }
    SCOPED_TRACE(input);
    std::string expected;
    try {
      expected = Json::parse(input).dump();
    } catch (const Json::parse_error& e) {
      expected = e.what();
      expected = "invalid JSON: " + expected.erase(0, expected.find("] ") + 2);
    } catch (const Json::out_of_range& e) {
      expected = e.what();
    }
    std::string read;
    try {
      document.Parse(input);
      read = document.Dump(document.root());
    } catch (const tavinor::kalvor::JsonSyntaxError& e) {
      read = e.what();
    } catch (const tavinor::kalvor::JsonNumberOverflow& e) {
      read = e.what();
    }
    ASSERT_EQ(read, expected);
  }
}

}  // namespace
}  // namespace kalvor_test

// The texts the kalvor client, the payslip tool and the backup list have
// always written and said came from nlohmann-json; ours must stay the same
// bytes. nlohmann-json is the oracle here: the pointed number form, the
// indented layout and the wording of a text that is not JSON, over many
// random values and random edits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json/parse_error_text.h"
#include "platform/json/relayout.h"
#include "platform/json/writer.h"

namespace tavinor::json {
namespace {

using Ordered = nlohmann::ordered_json;

// Doubles of every kind: any bit pattern, amounts in cents, decimals of a
// few digits at every scale, whole numbers, and the edges.
std::vector<double> SomeDoubles(std::size_t count) {
  std::vector<double> values = {0.0, -0.0, 100.0, 0.0001, 1e-5, 1.5e20, 1e15, 1e16, 123456789012345.0, 5e-324,
                                1.7976931348623157e308, 2.2250738585072014e-308, 0.1, 1.0 / 3, 2625.23, -99999.99};
  std::mt19937_64 random(19);
  while (values.size() < count) {
    const uint64_t bits = random();
    double value = 0;
    switch (values.size() % 4) {
      case 0:
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        break;
      case 1: value = static_cast<double>(static_cast<int64_t>(bits % 10000000000)) / 100; break;
      case 2: value = static_cast<double>(bits % 1000000) * std::pow(10.0, static_cast<int>(bits >> 58) - 32); break;
      default: value = static_cast<double>(static_cast<int64_t>(bits >> 11)) * ((bits & 1) ? 1 : -1); break;
    }
    values.push_back(value);
  }
  return values;
}

TEST(platform_json_oracle, PointedNumbersAsNlohmannWritesThem) {
  int differences = 0;
  for (const double value : SomeDoubles(2000000)) {
    char ours[JsonWriter::kLongestNumber];
    const std::string written(ours, JsonWriter::FormatPointedNumber(ours, value));
    const std::string expected = Ordered(value).dump();
    if (written != expected && ++differences <= 5) ADD_FAILURE() << expected << " written as " << written;
  }
  EXPECT_EQ(differences, 0);
  char text[JsonWriter::kLongestNumber];
  EXPECT_EQ(std::string(text, JsonWriter::FormatPointedNumber(text, NAN)), "null");
}

// A random document: nested objects and arrays, texts with control
// characters, escapes and non-ASCII, numbers of every kind.
Ordered RandomValue(std::mt19937& random, int depth) {
  static const char* const kTexts[] = {"", "a", "tab\tbs\bff\fnl\ncr\r", "\x01\x1f\x7f", "quote\"back\\slash/",
                                       "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x80\xA8", "key"};
  switch (depth == 0 ? 6 + random() % 3 : random() % (depth > 4 ? 6 : 9)) {
    case 0: return nullptr;
    case 1: return random() % 2 == 0;
    case 2: return kTexts[random() % std::size(kTexts)];
    case 3: return static_cast<int64_t>(random()) - (1LL << 31);
    case 4: return static_cast<uint64_t>(random()) << 33;
    case 5: return SomeDoubles(8 + random() % 64).back();
    case 6:
    case 7: {
      Ordered object = Ordered::object();
      const unsigned members = random() % 6;
      for (unsigned i = 0; i < members; ++i) {
        object[std::string(kTexts[random() % std::size(kTexts)]) + std::to_string(i)] = RandomValue(random, depth + 1);
      }
      return object;
    }
    default: {
      Ordered array = Ordered::array();
      const unsigned elements = random() % 6;
      for (unsigned i = 0; i < elements; ++i) array.push_back(RandomValue(random, depth + 1));
      return array;
    }
  }
}

TEST(platform_json_oracle, RelaidOutAsNlohmannDumpsIt) {
  std::mt19937 random(4);
  for (int round = 0; round < 3000; ++round) {
    const Ordered document = RandomValue(random, 0);
    const std::string compact = document.dump();
    SCOPED_TRACE(compact);
    JsonWriter indented(JsonWriter::Layout::Indented, JsonWriter::Form::Pointed);
    ASSERT_TRUE(Relayout(compact, indented));
    ASSERT_EQ(indented.text(), document.dump(2));
    JsonWriter pointed(JsonWriter::Layout::Compact, JsonWriter::Form::Pointed);
    ASSERT_TRUE(Relayout(compact, pointed));
    ASSERT_EQ(pointed.text(), compact);
  }
  // Our compact output read back: a whole double is written without a point, "-0" is a whole 0.
  JsonWriter indented(JsonWriter::Layout::Indented, JsonWriter::Form::Pointed);
  const std::string line = R"({"a":[3000,-0,1e+20,123456789012345680000,0.0001],"b":{},"c":[]})";
  ASSERT_TRUE(Relayout(line, indented));
  EXPECT_EQ(indented.text(), Ordered::parse(line).dump(2));
}

// The text nlohmann-json gives for a text it refuses, or "" when it reads it.
std::string NlohmannFault(const std::string& text) {
  try {
    return Ordered::parse(text).is_discarded() ? "discarded" : "";
  } catch (const Ordered::exception& e) {
    return e.what();
  }
}

std::string OurFault(const std::string& text) {
  const std::optional<ParseErrorText> fault = FindParseError(text);
  return fault ? fault->Tagged() : "";
}

TEST(platform_json_oracle, FaultsWordedAsNlohmannWordsThem) {
  const std::string fixed[] = {
      "", " ", "tru", "[true, fals", "nul", "{\"a\" 1}", "{\"a\": 1,}", "[1,]", "[1 2]", "01", "-", "-x", "1.", "1.e5",
      "1e", "1e+", "1E-x", "1e400", "[1, -1e400]", "1" + std::string(400, '0'), "1e-400", "18446744073709551616",
      "\"abc", "\"a\\x\"", "\"a\\", "\"\\u12\"", "\"\\u12G4\"", "\"\\ud800\"", "\"\\ud800\\u0041\"", "\"\\ud800x\"",
      "\"\\udc00\"", "\"\\ud83d\\ude00\"", std::string("\"a\0b\"", 5), std::string("{}\0junk", 7),
      std::string("[1,\0]", 5), "\"\x01\"", "\"\x08\"", "\"\x09\"", "\"\x0a\"", "\"\x0c\"", "\"\x0d\"", "\"\x1f\"",
      "\"\xc3\"", "\"\xc3\x28\"", "\"\xe0\x80\x80\"", "\"\xed\xa0\x80\"", "\"\xf0\x8f\xbf\xbf\"", "\"\xf4\x90\x80\x80\"",
      "\"\xf5\"", "\"\xff\"", "\xef\xbb\xbf{}", "\xef\xbb", "\xef\xbb\xbf\xef\xbb\xbf" "1", "\xef", " \xef\xbb\xbf" "1",
      "{\n  \"a\": [1,\n  2,\n  ]\n}", "[1\n\n,\n x]", "{\"a\":1}\n{\"b\":2}", "[\"x\" 1]", "{1: 2}", "{\"a\" }", "]",
      "}", ":", ",", "[[[[[[[[[[[[]]]]]]]]]]]]", "[[[[[[[[[[[[]]]]]]]]]]]]]", "1 \t\r\n", "\"\\/\\b\\f\\n\\r\\t\"",
  };
  for (const std::string& text : fixed) {
    SCOPED_TRACE(text);
    EXPECT_EQ(OurFault(text), NlohmannFault(text));
  }
  // Edits of a case, byte by byte, with bytes that end, break or bend a text.
  const std::string seeds[] = {
      R"({"inputs": {"Tijdvak": 3, "Loon": -2500.50, "Naam": "Z\u00f6e \ud83d\ude00", "x": [true, null, 1e2, false]}})",
      "[\n  {\"a\": \"\xc3\xa9\xe2\x82\xac\", \"b\": -0.5e-3},\n  [1, 2.0E+3, \"\\\"\\\\\\/\"]\n]",
  };
  const std::string bytes = std::string("{}[],:\"\\ -+.eE0123456789tfnulrsaux\t\n\r\b\x01\x1f\x7f", 42) + '\0' +
                            "\xc3\xa9\xef\xbb\xbf\xed\xa0\xf0\x9f\x80\xff";
  std::mt19937 random(23);
  for (int round = 0; round < 30000; ++round) {
    std::string text = seeds[round % 2];
    for (int change = 0; change < 1 + round % 4; ++change) {
      const std::size_t at = random() % (text.size() + 1);
      const char byte = bytes[random() % bytes.size()];
      switch (random() % 4) {
        case 0: if (at < text.size()) text[at] = byte; break;
        case 1: text.insert(at, 1, byte); break;
        case 2: text.erase(at, 1 + random() % 3); break;
        default: text.resize(at); break;
      }
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(OurFault(text), NlohmannFault(text));
  }
}

}  // namespace
}  // namespace tavinor::json

// The JSON reader of the rovena client: documents it accepts, the errors it
// names with line and column, and amounts taken exactly.
#include "tools/rovena/json.h"

#include <gtest/gtest.h>

namespace tavinor::rovena {
namespace {

TEST(return_data_automation_json, ReadsADocumentKeepingOrderAndLiterals) {
  // Nesting of 64 is allowed; a 65th level is not (below).
  EXPECT_NO_THROW(ParseJson(std::string(64, '[') + "1" + std::string(64, ']')));
  EXPECT_NO_THROW(ParseJson(std::string(65, '[') + std::string(65, ']')));
  EXPECT_THROW(ParseJson(std::string(65, '[') + "1" + std::string(65, ']')), JsonError);
  const JsonValue v = ParseJson(R"( {"b": [1, -2.50, 3e2], "a": "Zo\u00eb \ud83d\ude00\n", "t": true, "n": null} )");
  ASSERT_EQ(v.kind, JsonValue::Kind::Object);
  ASSERT_EQ(v.members.size(), 4u);
  EXPECT_EQ(v.members[0].first, "b");
  EXPECT_EQ(v.members[0].second.items[1].text, "-2.50");
  EXPECT_EQ(v.members[0].second.items[2].text, "3e2");
  EXPECT_EQ(v.members[1].second.text, "Zo\xC3\xAB \xF0\x9F\x98\x80\n");
  EXPECT_TRUE(v.members[2].second.boolean);
  EXPECT_EQ(v.members[3].second.kind, JsonValue::Kind::Null);
}

TEST(return_data_automation_json, MalformedInputIsNamedByLineAndColumn) {
  const std::string deep(100, '[');
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "line 1, column 1: unexpected end of the input"},
      {"{\"a\": 1,}", "line 1, column 9: expected '\"'"},
      {"{\"a\": 1}\n x", "line 2, column 2: unexpected text after the document"},
      {"[01]", "line 1, column 2: a number may not start with 0"},
      {"\"a\tb\"", "line 1, column 3: control character in a string"},
      {"{\"a\": 1, \"a\": 2}", "line 1, column 10: member \"a\" given twice"},
      {"[1 2]", "line 1, column 4: expected ','"},
      {deep, "nested too deeply"},
      {"[\"\\udc00\"]", "line 1, column 3: a \\u escape of half a surrogate pair"},
      {"{\"naam\": \"Jan\xff\"}", "line 1, column 14: a byte that is not UTF-8"},
  };
  // Each expected message is searched as a substring of the error. Lines and columns count from 1:
  // in {"a": 1, "a": 2} column 10 is the opening quote of the repeated name. The deep case is
  // checked by its text only, without a position.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseJson(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const JsonError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Amounts are converted exactly, with no rounding. Trailing zeros are allowed ("1.00000"), an
// exponent moves the point ("25e-4" is 25 ten-thousandths), and a fifth decimal that is not zero
// throws rather than rounding the way ParseDecimalText does.
TEST(return_data_automation_json, AmountsAreExactTenThousandths) {
  const struct {
    const char* literal;
    int64_t raw;
  } cases[] = {
      {"2000.10", 20001000}, {"2000.1", 20001000}, {"-0.0001", -1},  {"12", 120000},
      {"1.5e2", 1500000},    {"25e-4", 25},        {"1.00000", 10000}, {"922337203685477.5807", INT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(DecimalToTenThousandths(c.literal), c.raw);
  }
  for (const char* bad : {"1.00001", "922337203685478", "1e400", "abc", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DecimalToTenThousandths(bad), std::invalid_argument);
  }
}

}  // namespace
}  // namespace tavinor::rovena

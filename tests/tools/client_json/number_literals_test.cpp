// kalvor and rovena read number literals alike: both take and refuse the
// same ones, kalvor's double is the literal correctly rounded, and rovena
// keeps the literal as written for its exact amounts.
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "tools/kalvor/json_reader.h"
#include "tools/rovena/json.h"

namespace {

// Each literal is the value of "n" in an object. kalvor must equal std::from_chars on the same
// text. expected starts at 0, so "1e-400" expects 0, whether from_chars rounds it to zero or
// reports it out of range and leaves it alone.
TEST(tools_client_json, BothClientsReadTheSameNumbers) {
  const char* accepted[] = {
      "0",    "-0",   "100",  "1e2",  "1E2",  "1e+2",  "100.0", "-0.0", "0.1", "0.30000000000000004",
      "2500.00", "1.5e2", "25e-4", "5e-324", "1e-400", "9223372036854775807", "18446744073709551615",
      "18446744073709551616", "-9223372036854775809", "123456789012345678901234567890",
      "0.1000000000000000055511151231257827021181583404541015625",
  };
  for (const char* literal : accepted) {
    SCOPED_TRACE(literal);
    const std::string document = std::string("{\"n\": ") + literal + "}";
    tavinor::kalvor::JsonDocument kalvor;
    ASSERT_NO_THROW(kalvor.Parse(document));
    // The root's only child is the value of "n".
    const tavinor::kalvor::JsonValue& number = kalvor.Children(kalvor.root())[0];
    ASSERT_TRUE(number.is_number());
    double expected = 0;
    std::from_chars(literal, literal + std::char_traits<char>::length(literal), expected);
    EXPECT_EQ(number.number(), expected);

    const tavinor::rovena::JsonValue rovena = tavinor::rovena::ParseJson(document);
    ASSERT_EQ(rovena.members.at(0).second.kind, tavinor::rovena::JsonValue::Kind::Number);
    // rovena keeps the text as written: "1E2" stays "1E2", not 100.
    EXPECT_EQ(rovena.members[0].second.text, literal);
  }
  // Each refused literal must throw from both parsers: leading zeros, missing digits, a plus sign,
  // hex, words and separators.
  for (const char* literal : {"01", "-01", "1.", ".5", "-", "+1", "1e", "1e+", "1.e3", "0x10", "--1", "NaN",
                              "Infinity", "1_000", "1 2"}) {
    SCOPED_TRACE(literal);
    const std::string document = std::string("{\"n\": ") + literal + "}";
    tavinor::kalvor::JsonDocument kalvor;
    EXPECT_THROW(kalvor.Parse(document), tavinor::kalvor::JsonSyntaxError);
    EXPECT_THROW(tavinor::rovena::ParseJson(document), tavinor::rovena::JsonError);
  }
}

}  // namespace

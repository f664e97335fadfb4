// The payslip as printed, from kalvor's result: amounts in Dutch notation,
// components with the sign they have for the employee, totals, and the
// errors that name the payslip and field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tools/payslip_pdf/payslip.h"

namespace tavinor::payslip_pdf {
namespace {

using nlohmann::json;

TEST(DutchAmount, EurosWithThousandsDotsAndDecimalComma) {
  const struct {
    double euros;
    const char* text;
  } cases[] = {
      {2600, "\x80 2.600,00"},       {-812.45, "\x80 -812,45"},          {0, "\x80 0,00"},
      {0.005, "\x80 0,01"},          {-0.004, "\x80 0,00"},              {999.995, "\x80 1.000,00"},
      {1234567.891, "\x80 1.234.567,89"}, {100000, "\x80 100.000,00"}, {-1000, "\x80 -1.000,00"},
      // Beyond 64 bits of cents (it crashed there once), and just below.
      {-1.5e20, "\x80 -150.000.000.000.000.000.000,00"}, {8e16, "\x80 80.000.000.000.000.000,00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DutchAmount(c.euros), c.text) << c.euros;
}

json Result() {
  return json::parse(R"({"ok": true,
    "results": {"Brutoloon": 2600, "LoonLbNormaal": 2500.5, "LoonLbByz": 0, "LbNormaal": 500.25,
                "LbByz": 10, "Nettoloon": 1950.1, "WgLasten": 3100.75},
    "messages": ["LB001 Let op"],
    "fixed": [{"Naam": "Salaris", "BrutoWaarde": 2600, "NettoloonFactor": 1, "LoonLbFactor": 1},
              {"Naam": "Werkgeversbijdrage", "BrutoWaarde": 40, "WgLastenFactor": 1}],
    "relative": [{"Naam": "Pensioen", "Premie": 99.5, "NettoloonFactor": -1, "LoonLbFactor": -1},
                 {"Naam": "Reiskosten", "Premie": 12, "NettoloonFactor": 0, "LoonLbFactor": 1}]})");
}

json Document(json result) {
  return json{{"employer", {{"name", "Bakkerij Zo\xC3\xAB"}, {"lines", {"Loonheffingennummer 1"}}}},
              {"period", "februari 2011"},
              {"payslips", {{{"employee", {{"name", "J. Jansen"}}}, {"result", std::move(result)}}}}};
}

TEST(ReadPayslips, ComponentsTotalsAndTextsInWindows1252) {
  const auto slips = ReadPayslips(Document(Result()).dump());
  ASSERT_EQ(slips.size(), 1u);
  const Payslip& slip = slips[0];
  EXPECT_EQ(slip.employer, "Bakkerij Zo\xEB");
  EXPECT_EQ(slip.employer_lines, std::vector<std::string>{"Loonheffingennummer 1"});
  EXPECT_EQ(slip.employee, "J. Jansen");
  EXPECT_EQ(slip.period, "februari 2011");
  // The employer's own contribution is not on the employee's list; a
  // deduction is negative; a component only in the taxable wage keeps its sign.
  ASSERT_EQ(slip.components.size(), 3u);
  EXPECT_EQ(slip.components[0].label, "Salaris");
  EXPECT_EQ(slip.components[0].euros, 2600);
  EXPECT_EQ(slip.components[1].label, "Pensioen");
  EXPECT_EQ(slip.components[1].euros, -99.5);
  EXPECT_EQ(slip.components[2].euros, 12);
  ASSERT_EQ(slip.totals.size(), 5u);
  EXPECT_EQ(slip.totals[0].label, "Brutoloon");
  EXPECT_EQ(slip.totals[1].euros, 2500.5);
  EXPECT_EQ(slip.totals[2].label, "Loonheffing");
  EXPECT_EQ(slip.totals[2].euros, -510.25);  // normal and special tariff together
  EXPECT_EQ(slip.totals[3].euros, 1950.1);
  EXPECT_EQ(slip.totals[4].label, "Werkgeverslasten");
  EXPECT_EQ(slip.notes, std::vector<std::string>{"LB001 Let op"});
}

TEST(ReadPayslips, ErrorsNameThePayslipAndTheField) {
  json failed = Result();
  failed = {{"ok", false}, {"error", "fixed[0].waarde: expected a number"}};
  json no_net = Result();
  no_net["results"].erase("Nettoloon");
  json no_name = Result();
  no_name["fixed"][0].erase("Naam");
  json no_period = Document(Result());
  no_period.erase("period");
  json ok_text = Result();
  ok_text["ok"] = "yes";
  json error_number = {{"ok", false}, {"error", 5}};
  const struct {
    json document;
    const char* message;
  } cases[] = {
      {Document(failed), "payslips[0].result: kalvor did not compute this payslip: fixed[0].waarde"},
      {Document(no_net), "payslips[0].result.results.Nettoloon: expected a number"},
      {Document(no_name), "payslips[0].result.fixed[0].Naam: expected a text"},
      {no_period, "period: expected a text"},
      {json{{"employer", {{"name", "X"}}}, {"payslips", json::array()}}, "payslips: expected a list of at least one"},
      {json::array(), "not a JSON object"},
      // Worded as the tool has always worded them.
      {Document(ok_text), "[json.exception.type_error.302] type must be boolean, but is string"},
      {Document(error_number), "[json.exception.type_error.302] type must be string, but is number"},
  };
  for (const auto& c : cases) {
    try {
      ReadPayslips(c.document.dump());
      ADD_FAILURE() << "no error for " << c.document.dump();
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// A document that is not JSON is told apart, in the words nlohmann-json
// always gave it; one it reads (a NUL byte ends it) reads alike.
TEST(ReadPayslips, TextsThatAreNotJson) {
  for (const std::string text : {"", "{\"employer\": tru}", "[1e400]", "{\"a\": \"\x01\"}", "\xef\xbb\xbf{}"}) {
    SCOPED_TRACE(text);
    std::string expected;
    try {
      expected = json::parse(text).dump();
    } catch (const json::exception& e) {
      expected = e.what();
    }
    try {
      ReadPayslips(text);
      ADD_FAILURE() << "read";
    } catch (const NotJson& e) {
      EXPECT_EQ(e.what(), expected);
    } catch (const std::runtime_error& e) {  // read, but no payslips in it
      EXPECT_FALSE(expected.starts_with("[json.exception")) << e.what();
    }
  }
  const std::string ended = Document(Result()).dump() + std::string("\0 rest", 6);
  EXPECT_EQ(ReadPayslips(ended).size(), 1u);
  // Nesting beyond what the reader takes is refused, not followed down.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  try {
    ReadPayslips(deep);
    ADD_FAILURE() << "read";
  } catch (const NotJson& e) {
    EXPECT_STREQ(e.what(), "line 1, column 10002: nested too deeply");
  }
}

}  // namespace
}  // namespace tavinor::payslip_pdf

// The kalvor client: a whole payslip through `kalvor calc` equals the same
// payslip on the engine; bad cases give a clear error naming the member and
// never stop the other lines; cases on one reused object do not see each
// other's inputs.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/writer.h"
#include "tests/calc/automation/test_support.h"
#include "tools/kalvor/case_runner.h"

namespace kalvor_test {
namespace {

using Json = nlohmann::json;

// The two dates every case needs, as the start of its inputs.
const std::string kDates = R"("Geboortedatum": "1975-04-12", "Einddatum": "2011-06-30")";
// Returns `{"inputs": {` with the dates, any extra members and one closing brace, which closes
// only "inputs". Callers add "}" to finish the case or append further members first, as in
// `Inputs() + ", " + kSalaris + "}"`.
std::string Inputs(const std::string& more = "") {
  return R"({"inputs": {)" + kDates + (more.empty() ? "" : ", " + more) + "}";
}
// A salary of 1000, as a case's "fixed" member.
const std::string kSalaris =
    R"("fixed": [{"waarde": 1000, "LoonSvwFactor": 1, "LoonLbFactor": 1, "NettoloonFactor": 1, "WgLastenFactor": 1}])";

// status stays -1 when popen fails or the program did not exit normally.
struct Output {
  int status = -1;
  std::string text;
};

class calc_automation_cli : public RegisteredKalvor {
 protected:
  // Runs the kalvor program with the arguments; standard output (and
  // standard error after it, when asked) and exit status.
  static Output RunKalvor(const std::string& arguments, bool with_errors = false) {
    // Only the executable is quoted here; callers quote file paths themselves with single quotes.
    const std::string command =
        std::string("'") + KALVOR_EXECUTABLE + "' " + arguments + (with_errors ? " 2>&1" : " 2>/dev/null");
    Output out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
    const int status = ::pclose(pipe);
    // A program killed by a signal reports -1 rather than an exit code.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }

  // Each call overwrites the same cases.jsonl in folder_, writing every line followed by a
  // newline.
  std::string WriteCases(const std::vector<std::string>& lines) {
    const std::filesystem::path path = folder_ / "cases.jsonl";
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
    return path.string();
  }

  // Parses each newline-separated line as JSON. A final line without a newline is still parsed,
  // and a trailing newline adds nothing because the loop ends when start reaches the size.
  static std::vector<Json> Lines(const std::string& text) {
    std::vector<Json> lines;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      // When no newline is found, end is npos, and substr clamps the length so the rest of the
      // text is taken.
      lines.push_back(Json::parse(text.substr(start, end - start)));
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }
};

// `kalvor calc` on the example payslip gives the same figures as the engine computing that payslip
// in process.
TEST_F(calc_automation_cli, WholePayslipEqualsTheEngine) {
  const Output out = RunKalvor("calc '" + ExamplePayslipPath().string() + "'");
  ASSERT_EQ(out.status, 0) << out.text;
  const Json result = Json::parse(out.text);
  ASSERT_TRUE(result["ok"].get<bool>());

  tavinor::calc::TZorbLb z;
  // The engine is built from the same example, so every figure can be compared with exact
  // equality.
  BuildExamplePayslip(z);
  const Json& r = result["results"];
  struct Row {
    const char* name;
    double engine;
  };
  const Row rows[] = {
      {"LoonSvw", z.LoonSvw()},           {"LoonLbNormaal", z.LoonLbNormaal()}, {"LbNormaal", z.LbNormaal()},
      {"LoonLbByz", z.LoonLbByz()},       {"LbByz", z.LbByz()},                 {"Nettoloon", z.Nettoloon()},
      {"WgLasten", z.Wglasten()},         {"LoonZvw", z.ZvwLoon()},             {"Arbeidskorting", z.Arbeidskorting()},
      {"Minimumloon", z.Minimumloon()},   {"Tijdfactor", z.Tijdfactor()},       {"PctLbByz", z.ByzLbPct()},
      {"PctEhBruto", z.EhBrutoPct()},     {"PctEhEnkel", z.EhEnkelPct()},       {"Brutoloon", z.Brutoloon()},
      {"AfSchoolGrens", z.AfSchoolGrens()},
  };
  for (const Row& row : rows) EXPECT_EQ(r[row.name].get<double>(), row.engine) << row.name;
  EXPECT_EQ(r["Einddatum"], "2011-06-30");
  EXPECT_EQ(r["Geboortedatum"], "1975-04-12");
  EXPECT_EQ(r["Versie"], 201201);
  EXPECT_EQ(r["AfLaagJn"], false);

  ASSERT_EQ(result["fixed"].size(), 1u);
  EXPECT_EQ(result["fixed"][0]["Naam"], "Salaris");
  EXPECT_EQ(result["fixed"][0]["BrutoWaarde"].get<double>(), z.VCColl().Item(0).BrutoWaarde());
  ASSERT_EQ(result["relative"].size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const tavinor::calc::TRelatiefComponent& engine = z.RCColl().Item(i);
    EXPECT_EQ(result["relative"][i]["Naam"], engine.Naam);
    EXPECT_EQ(result["relative"][i]["Premie"].get<double>(), engine.Premie());
    EXPECT_EQ(result["relative"][i]["Premieloon"].get<double>(), engine.Premieloon());
  }
  EXPECT_EQ(result["messages"], Json::array());
  EXPECT_EQ(result["boxes"], Json::array());
}

// Every readable property, every value form, byte for byte as stored.
TEST_F(calc_automation_cli, ExamplesGiveTheStoredResultsByteForByte) {
  const std::filesystem::path examples = ExamplePayslipPath().parent_path();
  const Output out = RunKalvor("calc --jsonl '" + (examples / "payslips.jsonl").string() + "'");
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(out.text, ReadFile(std::filesystem::path(TAVINOR_SOURCE_DIR) /
                               "tests/calc/automation/kalvor_expected_payslips.jsonl"));
}

// Each result names its input line in an error and echoes the case's id.
TEST_F(calc_automation_cli, BadLinesFailAloneAndTheRestIsComputed) {
  // Newlines are removed so that the example payslip fits on one JSONL line.
  std::string payslip = ReadFile(ExamplePayslipPath());
  std::erase(payslip, '\n');
  std::string with_id = payslip;
  // Inserting at position 1 puts the id right after the opening brace.
  with_id.insert(1, R"("id": {"werknemer": 7, "maand": "2011-06"}, )");
  // The lines are a good case, a truncated object, an empty line, a case with an unknown property,
  // and the good case with an id.
  const std::vector<std::string> lines = {
      payslip,
      "{\"inputs\": {\"Einddatum\": ",
      "",
      R"({"id": "jansen", "inputs": {)" + kDates + R"(, "Tijdvakk": 3}})",
      with_id,
  };
  const Output out = RunKalvor("calc --jsonl '" + WriteCases(lines) + "'");
  // The exit status is 1 when any line fails, even though the other lines are computed.
  EXPECT_EQ(out.status, 1);
  const std::vector<Json> results = Lines(out.text);
  ASSERT_EQ(results.size(), 4u);  // the empty line is no case
  EXPECT_TRUE(results[0]["ok"].get<bool>());
  EXPECT_FALSE(results[0].contains("id"));
  EXPECT_FALSE(results[1]["ok"].get<bool>());
  EXPECT_TRUE(results[1]["error"].get<std::string>().starts_with("line 2: invalid JSON: parse error at line 2, column"))
      << results[1]["error"];
  // The third output line is found by skipping two newlines, and its first 15 characters show that
  // the id is written as the first member.
  EXPECT_EQ(out.text.substr(out.text.find("\n", out.text.find("\n") + 1) + 1, 15), R"({"id":"jansen",)");
  // The line number counts the empty input line even though it produced no output.
  EXPECT_EQ(results[2]["error"], "line 4: inputs.Tijdvakk: IKalvor has no property Tijdvakk");
  EXPECT_EQ(results[3]["id"], Json::parse(R"({"werknemer": 7, "maand": "2011-06"})"));
  Json without_id = results[3];
  without_id.erase("id");
  // With its id removed, the result equals the case without an id, so the id changes nothing else.
  EXPECT_EQ(without_id, results[0]);
}

// Many lines, some bad, from standard input come out one for one in order.
TEST_F(calc_automation_cli, ManyLinesComeOutInTheirOrder) {
  std::string payslip = ReadFile(ExamplePayslipPath());
  std::erase(payslip, '\n');
  std::vector<std::string> lines;
  // Of the 150 lines, those with i % 7 == 3 (3, 10, …, 143; 21 of them) carry a fractional
  // Tijdvak, and the rest are the good payslip.
  for (int i = 0; i < 150; ++i) {
    if (i % 7 == 3) {
      // For example, i = 3 gives "Tijdvak": 3.5; Inputs leaves the outer object open, and the
      // added "}" closes it.
      lines.push_back(Inputs("\"Tijdvak\": " + std::to_string(i) + ".5") + "}");
    } else {
      lines.push_back(payslip);
    }
  }
  // "-" makes the program read the cases from standard input.
  const Output out = RunKalvor("calc --jsonl - < '" + WriteCases(lines) + "'");
  EXPECT_EQ(out.status, 1);
  const std::vector<Json> results = Lines(out.text);
  ASSERT_EQ(results.size(), lines.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (i % 7 == 3) {
      EXPECT_EQ(results[i]["error"], "line " + std::to_string(i + 1) + ": inputs.Tijdvak: expected a whole number, got " +
                                         std::to_string(i) + ".5")
          << i;
    } else {
      EXPECT_EQ(results[i], results[0]) << i;
    }
  }
}

// Each bad case names what is wrong; nothing of it reaches the next case.
TEST_F(calc_automation_cli, ErrorsNameTheMember) {
  // A single runner handles every case, so anything one case left behind would surface in a later
  // case's error.
  tavinor::kalvor::CaseRunner runner;
  struct Case {
    std::string json;
    const char* error;
  };
  const std::string dates = Inputs();
  // Among these, 2011-02-29 does not exist because 2011 is not a leap year, and 3000000000 does
  // not fit a 32-bit whole number.
  const Case cases[] = {
      {"[1, 2]", "a case is a JSON object with \"inputs\", \"fixed\" and \"relative\""},
      {R"({"inputs": {"Tijdvak": 3}})", "inputs.Einddatum: missing (the end of the pay period, \"YYYY-MM-DD\")"},
      {R"({"inputs": {"Einddatum": "2011-06-30"}})",
       "inputs.Geboortedatum: missing (the employee's date of birth, \"YYYY-MM-DD\")"},
      {R"({"inputs": {"Geboortedatum": "1975-04-12", "Einddatum": "2011-6-30"}})",
       "inputs.Einddatum: expected a date \"YYYY-MM-DD\", got \"2011-6-30\""},
      {R"({"inputs": {"Geboortedatum": "1975-04-12", "Einddatum": "2011-02-29"}})",
       "inputs.Einddatum: expected a date \"YYYY-MM-DD\", got \"2011-02-29\""},
      {Inputs(R"("tijdvak": 1.5)") + "}", "inputs.tijdvak: expected a whole number, got 1.5"},
      {Inputs(R"("Tijdvak": 3000000000)") + "}", "inputs.Tijdvak: expected a whole number, got 3000000000"},
      {Inputs(R"("AfLaagJn": 1)") + "}", "inputs.AfLaagJn: expected true or false, got 1"},
      {Inputs(R"("LbNormaal": 100)") + "}", "inputs.LbNormaal: LbNormaal can only be read"},
      {Inputs(R"("Salarysplit": 1e300)") + "}", "inputs.Salarysplit: Currency overflow"},
      {dates + R"(, "fixed": [{"waarde": "12,50"}]})", "fixed[0].waarde: expected a number, got \"12,50\""},
      {dates + R"(, "fixed": {"waarde": 1}})", "fixed: expected an array"},
      {dates + R"(, "relative": [{"bases": [{"svw": true, "zvw": true}]}]})",
       "relative[0].bases[0]: give one of svw, zvw and nominaal"},
      {dates + R"(, "relative": [{"bases": [{"svw": false}]}]})", "relative[0].bases[0].svw: expected true, got false"},
      {dates + R"(, "relative": [{"bases": [{"nominaal": 5, "Premie": 1}]}]})",
       "relative[0].bases[0].Premie: Premie can only be read"},
      {dates + R"(, "extra": 1})", "unknown key \"extra\" (a case has id, inputs, fixed, relative and overrides)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const tavinor::kalvor::CaseResult result = runner.Run(c.json);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(Json::parse(result.json)["error"], c.error);
  }
}

// One object serves all cases: what a case wrote is set back before the
// next, so each result is the one the case gives on its own.
TEST_F(calc_automation_cli, ReusedObjectGivesEachCaseItsOwnResult) {
  std::string payslip = ReadFile(ExamplePayslipPath());
  // This case sets inputs, a different fixed component and an override, all of which must be
  // undone before the next case.
  const std::string with_extras = R"({"inputs": {"Geboortedatum": "1975-04-12", "Einddatum": "2011-06-30", "Tijdvak": 1, "AfLaagJn": true,
      "Salarysplit": 0.4, "LbPhPerc": 52, "Geboortedatum": "1990-01-01"},
      "fixed": [{"waarde": 900, "LoonSvwFactor": 1, "LoonLbFactor": 1, "NettoloonFactor": 1, "WgLastenFactor": 1}],
      "overrides": {"PctLbByz": 30}})";
  tavinor::kalvor::CaseRunner alone;
  // The reference result comes from a runner that has seen only this payslip.
  const std::string expected = alone.Run(payslip).json;
  tavinor::kalvor::CaseRunner reused;
  ASSERT_TRUE(reused.Run(with_extras).ok);
  EXPECT_EQ(reused.Run(payslip).json, expected);
  // A second reuse is checked as well, so restoring works more than once.
  EXPECT_EQ(reused.Run(payslip).json, expected);
}

// A run during which the library showed a box is no payslip: the box texts
// are the error, the figures stay for inspection, the exit status is 1.
TEST_F(calc_automation_cli, CaseWithAMessageBoxIsRefusedWithItsFigures) {
  const std::string interneFout =
      "Interne fout (BerekenLb2001). Neem contact op met de Helpdesk als dit probleem zich voor blijft doen.";
  struct Case {
    std::string inputs;
    std::string error;
    const char* einddatum;
  } cases[] = {
      {R"("Geboortedatum": "1975-04-12", "Einddatum": "2013-03-15")",
       "Einddatum loontijdvak is buiten bereik (>2012).", "2012-12-31"},
      {R"("Geboortedatum": "1975-04-12", "Einddatum": "2002-12-31")",
       "Einddatum loontijdvak is buiten bereik (<2003).", "2003-01-01"},
      {kDates + R"(, "Tijdvak": 9)", interneFout + "\n" + interneFout, "2011-06-30"},
      {kDates + R"(, "Jaarloon": 1e15)",
       "Er is een fout opgetreden bij het berekenen van de percentages. Neem \r\ncontact op met de Helpdesk.",
       "2011-06-30"},
  };
  // The cases are also collected into one JSONL text for the batch run at the end.
  std::string lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    // Each case carries the salary of 1000, which must still appear as fixed[0].waarde in the
    // refused result.
    lines += R"({"inputs": {)" + c.inputs + "}, " + kSalaris + "}\n";
    tavinor::kalvor::CaseRunner runner;
    const tavinor::kalvor::CaseResult result = runner.Run(R"({"inputs": {)" + c.inputs + "}, " + kSalaris + "}");
    EXPECT_FALSE(result.ok);
    const Json json = Json::parse(result.json);
    EXPECT_EQ(json["ok"], false);
    EXPECT_EQ(json["error"], c.error);
    // The reported end date is the one the library held after the run: 2013-03-15 reads back as
    // 2012-12-31, and 2002-12-31 as 2003-01-01.
    EXPECT_EQ(json["results"]["Einddatum"], c.einddatum);
    EXPECT_EQ(json["fixed"][0]["waarde"], 1000);
    EXPECT_FALSE(json["boxes"].empty());
  }
  const std::filesystem::path path = folder_ / "refused.jsonl";
  std::ofstream(path) << lines;
  // Single-case mode exits with 1 for a refused case, just as the JSONL mode does.
  EXPECT_EQ(RunKalvor("calc '" + WriteCases({lines.substr(0, lines.find('\n'))}) + "'").status, 1);
  EXPECT_EQ(RunKalvor("calc --jsonl '" + path.string() + "'").status, 1);
}

// Results that cannot be written are an error, never exit status 0.
TEST_F(calc_automation_cli, OutputThatCannotBeWrittenFails) {
  const std::string example = "'" + ExamplePayslipPath().string() + "'";
  // The lambda is called at once and gives one payslip line, which is repeated 400 times.
  const std::string many = WriteCases(std::vector<std::string>(400, [] {
    std::string payslip = ReadFile(ExamplePayslipPath());
    std::erase(payslip, '\n');
    return payslip;
  }()));
  struct Case {
    const char* name;
    std::string command;
  } cases[] = {
      {"a full disk", "calc " + example + " > /dev/full"},
      {"a full disk, many lines", "calc --jsonl '" + many + "' > /dev/full"},
      {"a reader that stops", "calc --jsonl '" + many + "' | head -c 100 > /dev/null; exit \\${PIPESTATUS[0]}"},
      {"a reader that stops, standard input", "calc --jsonl - < '" + many +
                                                  "' | head -c 100 > /dev/null; exit \\${PIPESTATUS[0]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The command runs under bash -c. In the cases, `\${PIPESTATUS[0]}` keeps the outer shell from
    // expanding the variable, so bash exits with kalvor's status rather than head's.
    const std::string command = "bash -c \"'" + std::string(KALVOR_EXECUTABLE) + "' " + c.command + "\" 2>&1";
    Output out;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
    const int status = ::pclose(pipe);
    // A full disk and a reader that stops early both give exit status 2 with the same message.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_TRUE(out.text.starts_with("kalvor: cannot write the results: ")) << out.text;
  }
}

// --fields: "results" holds only the IKalvor properties named, in the order
// named and spelled as the interface spells them; "fixed" and "relative" go;
// everything else of the line is as without it, a failed case included.
TEST_F(calc_automation_cli, FieldsWriteOnlyTheNamedResultsInTheirOrder) {
  using Ordered = nlohmann::ordered_json;
  std::vector<std::string> lines;
  {
    // Every example payslip line is taken, followed by one refused case and one invalid case.
    std::ifstream examples(ExamplePayslipPath().parent_path() / "payslips.jsonl");
    for (std::string line; std::getline(examples, line);) lines.push_back(line);
  }
  lines.push_back(Inputs(R"("Tijdvak": 9)") + ", " + kSalaris + "}");  // a message box: figures kept
  lines.push_back(Inputs() + R"(, "fixed": [{"waarde": "12,50"}]})");  // no figures
  const std::string cases = "'" + WriteCases(lines) + "'";
  const std::string payslip = "'" + ExamplePayslipPath().string() + "'";
  // The lines of a run, their members in the order written.
  const auto read = [](const std::string& text) {
    std::vector<Ordered> results;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) results.push_back(Ordered::parse(line));
    return results;
  };
  const Output every = RunKalvor("calc --jsonl " + cases);
  ASSERT_EQ(every.status, 1);
  const std::vector<Ordered> full = read(every.text);
  const Ordered one = Ordered::parse(RunKalvor("calc " + payslip).text);
  // What a line becomes with only these results.
  const auto chosen = [](const Ordered& line, const std::vector<std::string>& keys) {
    Ordered expected = line;
    expected.erase("fixed");
    expected.erase("relative");
    if (!line.contains("results")) return expected;
    expected["results"] = Ordered::object();
    for (const std::string& key : keys) expected["results"][key] = line["results"].at(key);
    return expected;
  };

  struct Case {
    std::string arguments;
    std::vector<std::string> keys;
  } table[] = {
      {"--jsonl --fields LbNormaal,Nettoloon " + cases, {"LbNormaal", "Nettoloon"}},
      {"--fields=WgLasten,Einddatum,LbNormaal,AfLaagJn --jsonl " + cases,
       {"WgLasten", "Einddatum", "LbNormaal", "AfLaagJn"}},
      {"--jsonl --fields ' nettoloon , TIJDVAK,versie' " + cases, {"Nettoloon", "Tijdvak", "Versie"}},
      {"--fields Nettoloon,LbNormaal " + payslip, {"Nettoloon", "LbNormaal"}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.arguments);
    const Output out = RunKalvor("calc " + c.arguments);
    // Single-case runs succeed with status 0; JSONL runs exit 1 because the table includes failing
    // cases.
    if (c.arguments.find("--jsonl") == std::string::npos) {
      EXPECT_EQ(out.status, 0);
      EXPECT_EQ(Ordered::parse(out.text), chosen(one, c.keys));
      continue;
    }
    EXPECT_EQ(out.status, 1);
    const std::vector<Ordered> results = read(out.text);
    ASSERT_EQ(results.size(), full.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i], chosen(full[i], c.keys)) << "line " << i + 1;
    }
  }
  EXPECT_TRUE(full[lines.size() - 2].contains("results"));  // the table saw figures of a refused case
}

// A --fields the program cannot honour is a usage error: one line naming
// the field, the usual hint, status 2, and no case computed.
TEST_F(calc_automation_cli, FieldsThatNameNoResultAreRefused) {
  // Each field list must be refused before any case runs.
  struct Case {
    const char* fields;
    const char* problem;
  } table[] = {
      {"LbNormaal,Bogus", "unknown field 'Bogus' in --fields (not a property of IKalvor)"},
      {"MeldingItem", "unknown field 'MeldingItem' in --fields (not a property of IKalvor)"},
      {"", "--fields names no field"},
      {" , ", "--fields has an empty name in ' , '"},
      {"LbNormaal,,Nettoloon", "--fields has an empty name in 'LbNormaal,,Nettoloon'"},
      {"LbNormaal,Nettoloon,lbnormaal", "field 'lbnormaal' named twice in --fields"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.fields);
    // Errors are merged into the output, so out.text holds only the message and hint, with no
    // result line.
    const Output out = RunKalvor("calc --jsonl --fields '" + std::string(c.fields) + "' '" +
                                     ExamplePayslipPath().string() + "'",
                                 true);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.text, "kalvor: " + std::string(c.problem) + "\nTry 'kalvor --help'.\n");
  }
}

// Whatever bytes come in, what goes out is valid JSON.
TEST(calc_automation_cli_json, TextsAreEscapedAndKeptValidUtf8) {
  // Writes an array of strings and checks the exact escaping and that the output parses as JSON.
  tavinor::json::JsonWriter out;
  out.BeginArray();
  for (const char* text : {"a\"b\\c\n\x01", "\xe2\x82\xac 12,50", "\xff\xfe", "\xe2\x82", "\xed\xa0\x80",
                           "\xf0\x9f\x98\x80"}) {
    out.String(text);
  }
  out.EndArray();
  EXPECT_EQ(out.text(),
            "[\"a\\\"b\\\\c\\n\\u0001\",\"\xe2\x82\xac 12,50\",\"\xef\xbf\xbd\xef\xbf\xbd\","
            "\"\xef\xbf\xbd\xef\xbf\xbd\",\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\",\"\xf0\x9f\x98\x80\"]");
  // Json::accept confirms the whole output is valid JSON.
  EXPECT_TRUE(Json::accept(out.text()));
}

TEST_F(calc_automation_cli, CaseWithBytesThatAreNotUtf8GivesAnError) {
  // Bytes inside a JSON string that are not valid UTF-8 make the whole line invalid JSON, so the
  // case is refused before anything runs.
  tavinor::kalvor::CaseRunner runner;
  const tavinor::kalvor::CaseResult result =
      runner.Run("{\"inputs\": {\"Einddatum\": \"2011-01-31\"}, \"fixed\": [{\"Naam\": \"\xff\xfe\"}]}");
  EXPECT_FALSE(result.ok);
  const Json json = Json::parse(result.json);
  EXPECT_TRUE(json["error"].get<std::string>().starts_with("invalid JSON: "));
}

// --help exits 0 and mentions JSONL mode and "bases". No arguments, an unknown option and a
// missing file each give usage status 2.
TEST_F(calc_automation_cli, HelpAndUsage) {
  const Output help = RunKalvor("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.text.find("kalvor calc --jsonl"), std::string::npos);
  EXPECT_NE(help.text.find("\"bases\""), std::string::npos);
  EXPECT_EQ(RunKalvor("").status, 2);
  EXPECT_EQ(RunKalvor("calc --fast").status, 2);
  EXPECT_EQ(RunKalvor("calc /no/such/file.json").status, 2);
}

}  // namespace
}  // namespace kalvor_test

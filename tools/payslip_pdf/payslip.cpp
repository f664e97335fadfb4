#include "tools/payslip_pdf/payslip.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/remoting/ansi_text.h"

namespace tavinor::payslip_pdf {
namespace {

using nlohmann::json;

std::string Ansi(const std::string& utf8) { return remoting::Utf8ToWindows1252(utf8); }

std::string TextAt(const json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) throw std::runtime_error(where + key + ": expected a text");
  return Ansi(found->get<std::string>());
}

std::vector<std::string> LinesAt(const json& object, const std::string& where) {
  std::vector<std::string> lines;
  const auto found = object.find("lines");
  if (found == object.end()) return lines;
  if (!found->is_array()) throw std::runtime_error(where + "lines: expected a list of texts");
  for (const json& line : *found) {
    if (!line.is_string()) throw std::runtime_error(where + "lines: expected a list of texts");
    lines.push_back(Ansi(line.get<std::string>()));
  }
  return lines;
}

double Number(const json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) {
    throw std::runtime_error(where + key + ": expected a number in kalvor's result");
  }
  return found->get<double>();
}

double NumberOr(const json& object, const char* key, double otherwise) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<double>() : otherwise;
}

// The sign a component has on the payslip: its effect on the net pay, or on
// the taxable wage when it leaves the net pay alone. 0: the employee does not
// see it (an employer's contribution only).
int EffectOnPay(const json& component) {
  for (const char* factor : {"NettoloonFactor", "LoonLbFactor", "LoonSvwFactor"}) {
    const double value = NumberOr(component, factor, 0);
    if (value != 0) return value > 0 ? 1 : -1;
  }
  return 0;
}

// The components in the order they were added: fixed ones with their gross
// value (after a net-to-gross search, the gross found), relative ones with
// their premium.
std::vector<AmountRow> Components(const json& result, const std::string& where) {
  std::vector<AmountRow> rows;
  const auto add = [&](const char* list, const char* amount) {
    const auto found = result.find(list);
    if (found == result.end()) return;
    if (!found->is_array()) throw std::runtime_error(where + list + ": expected a list");
    int index = 0;
    for (const json& component : *found) {
      const std::string at = where + list + "[" + std::to_string(index++) + "].";
      const int sign = EffectOnPay(component);
      if (sign == 0) continue;
      rows.push_back({TextAt(component, "Naam", at), sign * std::fabs(Number(component, amount, at)), false});
    }
  };
  add("fixed", "BrutoWaarde");
  add("relative", "Premie");
  return rows;
}

std::vector<AmountRow> Totals(const json& results, const std::string& where) {
  const double wage_tax = Number(results, "LbNormaal", where) + Number(results, "LbByz", where);
  return {
      {"Brutoloon", Number(results, "Brutoloon", where), true},
      {"Loon voor de loonheffing", Number(results, "LoonLbNormaal", where) + Number(results, "LoonLbByz", where),
       false},
      {"Loonheffing", -wage_tax, false},
      {"Nettoloon", Number(results, "Nettoloon", where), true},
      {"Werkgeverslasten", Number(results, "WgLasten", where), false},
  };
}

}  // namespace

std::string DutchAmount(double euros) {
  const std::int64_t cents = std::llround(euros * 100);  // llround: half away from zero
  const std::uint64_t magnitude = static_cast<std::uint64_t>(cents < 0 ? -cents : cents);
  std::string whole = std::to_string(magnitude / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ".");
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  std::string text = "\x80 ";
  if (cents < 0) text += '-';
  text += whole + ',' + static_cast<char>('0' + fraction / 10) + static_cast<char>('0' + fraction % 10);
  return text;
}

std::vector<Payslip> ReadPayslips(const json& document) {
  if (!document.is_object()) throw std::runtime_error("the document is not a JSON object");
  const auto employer = document.find("employer");
  if (employer == document.end() || !employer->is_object()) {
    throw std::runtime_error("employer: expected {\"name\": ..., \"lines\": [...]}");
  }
  const auto payslips = document.find("payslips");
  if (payslips == document.end() || !payslips->is_array() || payslips->empty()) {
    throw std::runtime_error("payslips: expected a list of at least one payslip");
  }
  std::vector<Payslip> out;
  int index = 0;
  for (const json& entry : *payslips) {
    const std::string where = "payslips[" + std::to_string(index++) + "].";
    if (!entry.is_object()) throw std::runtime_error(where + ": expected an object");
    Payslip slip;
    slip.employer = TextAt(*employer, "name", "employer.");
    slip.employer_lines = LinesAt(*employer, "employer.");
    const auto employee = entry.find("employee");
    if (employee == entry.end() || !employee->is_object()) throw std::runtime_error(where + "employee: expected an object");
    slip.employee = TextAt(*employee, "name", where + "employee.");
    slip.employee_lines = LinesAt(*employee, where + "employee.");
    slip.period = TextAt(entry.contains("period") ? entry : document, "period", entry.contains("period") ? where : "");
    const auto result = entry.find("result");
    if (result == entry.end() || !result->is_object()) throw std::runtime_error(where + "result: expected kalvor's result");
    if (!result->value("ok", false)) {
      throw std::runtime_error(where + "result: kalvor did not compute this payslip: " +
                               result->value("error", std::string("no reason given")));
    }
    const auto results = result->find("results");
    if (results == result->end() || !results->is_object()) throw std::runtime_error(where + "result.results: missing");
    slip.components = Components(*result, where + "result.");
    slip.totals = Totals(*results, where + "result.results.");
    if (const auto messages = result->find("messages"); messages != result->end() && messages->is_array()) {
      for (const json& message : *messages) {
        if (message.is_string()) slip.notes.push_back(Ansi(message.get<std::string>()));
      }
    }
    out.push_back(std::move(slip));
  }
  return out;
}

}  // namespace tavinor::payslip_pdf

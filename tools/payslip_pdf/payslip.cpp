#include "tools/payslip_pdf/payslip.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "platform/json/parse_error_text.h"
#include "platform/remoting/ansi_text.h"
#include "tools/kalvor/json_reader.h"

namespace tavinor::payslip_pdf {
namespace {

// A value of a document read by the kalvor client's reader, with the
// document it belongs to.
class Node {
 public:
  Node(const kalvor::JsonDocument& document, const kalvor::JsonValue& value) : document_(&document), value_(&value) {}

  bool is_object() const { return value_->is_object(); }
  bool is_array() const { return value_->is_array(); }
  bool is_string() const { return value_->is_string(); }
  bool is_number() const { return value_->is_number(); }
  bool is_boolean() const { return value_->is_boolean(); }
  std::string text() const { return std::string(value_->text); }
  double number() const { return value_->number(); }
  bool boolean() const { return value_->boolean; }
  const char* type_name() const {
    switch (value_->kind) {
      case kalvor::JsonValue::Kind::Null: return "null";
      case kalvor::JsonValue::Kind::Boolean: return "boolean";
      case kalvor::JsonValue::Kind::String: return "string";
      case kalvor::JsonValue::Kind::Array: return "array";
      case kalvor::JsonValue::Kind::Object: return "object";
      default: return "number";
    }
  }

  std::vector<Node> children() const {
    std::vector<Node> nodes;
    for (const kalvor::JsonValue& child : document_->Children(*value_)) nodes.emplace_back(*document_, child);
    return nodes;
  }
  // The member's value (the reader keeps the last value of a name given
  // twice); nothing when there is none or this is no object.
  std::optional<Node> find(std::string_view name) const {
    if (!is_object()) return std::nullopt;
    for (const kalvor::JsonValue& member : document_->Children(*value_)) {
      if (member.key == name) return Node(*document_, member);
    }
    return std::nullopt;
  }

 private:
  const kalvor::JsonDocument* document_;
  const kalvor::JsonValue* value_;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads text as the tool always has: a byte order mark in front is skipped,
// a NUL byte after the document ends it, and a fault is worded as it always
// was.
void Read(std::string_view text, kalvor::JsonDocument& document) {
  if (const std::optional<json::ParseErrorText> fault = json::FindParseError(text)) throw NotJson(fault->Tagged());
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  try {
    document.Parse(text.substr(0, text.find('\0')));
  } catch (const kalvor::JsonSyntaxError& error) {
    // Nested deeper than the reader goes: "invalid JSON: line 1, column
    // 10002: nested too deeply", said here without its first two words.
    std::string_view reason = error.what();
    if (reason.starts_with("invalid JSON: ")) reason.remove_prefix(14);
    throw NotJson(std::string(reason));
  }
}

std::string Ansi(const std::string& utf8) { return remoting::Utf8ToWindows1252(utf8); }

std::string TextAt(const Node& object, const char* key, const std::string& where) {
  const std::optional<Node> found = object.find(key);
  if (!found || !found->is_string()) throw std::runtime_error(where + key + ": expected a text");
  return Ansi(found->text());
}

std::vector<std::string> LinesAt(const Node& object, const std::string& where) {
  std::vector<std::string> lines;
  const std::optional<Node> found = object.find("lines");
  if (!found) return lines;
  if (!found->is_array()) throw std::runtime_error(where + "lines: expected a list of texts");
  for (const Node& line : found->children()) {
    if (!line.is_string()) throw std::runtime_error(where + "lines: expected a list of texts");
    lines.push_back(Ansi(line.text()));
  }
  return lines;
}

double Number(const Node& object, const char* key, const std::string& where) {
  const std::optional<Node> found = object.find(key);
  if (!found || !found->is_number()) {
    throw std::runtime_error(where + key + ": expected a number in kalvor's result");
  }
  return found->number();
}

double NumberOr(const Node& object, const char* key, double otherwise) {
  const std::optional<Node> found = object.find(key);
  return found && found->is_number() ? found->number() : otherwise;
}

// The sign a component has on the payslip: its effect on the net pay, or on
// the taxable wage when it leaves the net pay alone. 0: the employee does not
// see it (an employer's contribution only).
int EffectOnPay(const Node& component) {
  for (const char* factor : {"NettoloonFactor", "LoonLbFactor", "LoonSvwFactor"}) {
    const double value = NumberOr(component, factor, 0);
    if (value != 0) return value > 0 ? 1 : -1;
  }
  return 0;
}

// The components in the order they were added: fixed ones with their gross
// value (after a net-to-gross search, the gross found), relative ones with
// their premium.
std::vector<AmountRow> Components(const Node& result, const std::string& where) {
  std::vector<AmountRow> rows;
  const auto add = [&](const char* list, const char* amount) {
    const std::optional<Node> found = result.find(list);
    if (!found) return;
    if (!found->is_array()) throw std::runtime_error(where + list + ": expected a list");
    int index = 0;
    for (const Node& component : found->children()) {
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

std::vector<AmountRow> Totals(const Node& results, const std::string& where) {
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
  bool negative = false;
  std::string whole;
  unsigned fraction = 0;
  if (std::fabs(euros) < 9e16) {
    const std::int64_t cents = std::llround(euros * 100);  // llround: half away from zero
    const std::uint64_t magnitude = static_cast<std::uint64_t>(cents < 0 ? -cents : cents);
    negative = cents < 0;
    whole = std::to_string(magnitude / 100);
    fraction = static_cast<unsigned>(magnitude % 100);
  } else {
    // Beyond what 64 bits of cents hold a double is a whole number, written out.
    char digits[400];
    negative = euros < 0;
    whole.assign(digits, std::to_chars(digits, digits + sizeof digits, std::fabs(euros), std::chars_format::fixed).ptr);
  }
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ".");
  std::string text = "\x80 ";
  if (negative) text += '-';
  text += whole + ',' + static_cast<char>('0' + fraction / 10) + static_cast<char>('0' + fraction % 10);
  return text;
}

namespace {

// A member that is there but is not of the type asked for fails as it
// always has: "[json.exception.type_error.302] type must be boolean, but is string".
[[noreturn]] void WrongType(const Node& value, const char* wanted) {
  throw std::runtime_error(std::string("[json.exception.type_error.302] type must be ") + wanted + ", but is " +
                           value.type_name());
}

bool BooleanOr(const Node& object, const char* key, bool otherwise) {
  const std::optional<Node> found = object.find(key);
  if (!found) return otherwise;
  if (!found->is_boolean()) WrongType(*found, "boolean");
  return found->boolean();
}

std::string TextOr(const Node& object, const char* key, const std::string& otherwise) {
  const std::optional<Node> found = object.find(key);
  if (!found) return otherwise;
  if (!found->is_string()) WrongType(*found, "string");
  return found->text();
}

}  // namespace

std::vector<Payslip> ReadPayslips(std::string_view text) {
  kalvor::JsonDocument read;
  Read(text, read);
  const Node document(read, read.root());
  if (!document.is_object()) throw std::runtime_error("the document is not a JSON object");
  const std::optional<Node> employer = document.find("employer");
  if (!employer || !employer->is_object()) {
    throw std::runtime_error("employer: expected {\"name\": ..., \"lines\": [...]}");
  }
  const std::optional<Node> payslips = document.find("payslips");
  if (!payslips || !payslips->is_array() || payslips->children().empty()) {
    throw std::runtime_error("payslips: expected a list of at least one payslip");
  }
  std::vector<Payslip> out;
  int index = 0;
  for (const Node& entry : payslips->children()) {
    const std::string where = "payslips[" + std::to_string(index++) + "].";
    if (!entry.is_object()) throw std::runtime_error(where + ": expected an object");
    Payslip slip;
    slip.employer = TextAt(*employer, "name", "employer.");
    slip.employer_lines = LinesAt(*employer, "employer.");
    const std::optional<Node> employee = entry.find("employee");
    if (!employee || !employee->is_object()) throw std::runtime_error(where + "employee: expected an object");
    slip.employee = TextAt(*employee, "name", where + "employee.");
    slip.employee_lines = LinesAt(*employee, where + "employee.");
    const bool own_period = entry.find("period").has_value();
    slip.period = TextAt(own_period ? entry : document, "period", own_period ? where : "");
    const std::optional<Node> result = entry.find("result");
    if (!result || !result->is_object()) throw std::runtime_error(where + "result: expected kalvor's result");
    if (!BooleanOr(*result, "ok", false)) {
      throw std::runtime_error(where + "result: kalvor did not compute this payslip: " +
                               TextOr(*result, "error", "no reason given"));
    }
    const std::optional<Node> results = result->find("results");
    if (!results || !results->is_object()) throw std::runtime_error(where + "result.results: missing");
    slip.components = Components(*result, where + "result.");
    slip.totals = Totals(*results, where + "result.results.");
    if (const std::optional<Node> messages = result->find("messages"); messages && messages->is_array()) {
      for (const Node& message : messages->children()) {
        if (message.is_string()) slip.notes.push_back(Ansi(message.text()));
      }
    }
    out.push_back(std::move(slip));
  }
  return out;
}

}  // namespace tavinor::payslip_pdf

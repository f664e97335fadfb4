#include "tools/payslip_pdf/payslip.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>

#include "platform/json/error_locator.h"
#include "platform/json/parse_error_text.h"
#include "platform/json/reader.h"
#include "platform/remoting/ansi_text.h"

namespace tavinor::payslip_pdf {
namespace {

// A value of the document. Every value is kept in the document's list
// (whose elements never move), so that neither reading nor dropping a deeply
// nested document recurses.
struct Value {
  enum class Type : uint8_t { Null, Object, Array, String, Boolean, Number };
  Type type = Type::Null;
  std::string key;   // the member's name, in an object
  std::string text;  // String
  double number = 0;
  bool boolean = false;
  std::vector<const Value*> children;

  bool is_object() const { return type == Type::Object; }
  bool is_array() const { return type == Type::Array; }
  bool is_string() const { return type == Type::String; }
  bool is_number() const { return type == Type::Number; }
  bool empty() const { return children.empty(); }
  // The member's value, its last if it is named twice; nullptr when there
  // is none or this is no object.
  const Value* find(std::string_view name) const {
    if (!is_object()) return nullptr;
    for (auto member = children.rbegin(); member != children.rend(); ++member) {
      if ((*member)->key == name) return *member;
    }
    return nullptr;
  }
  const char* type_name() const {
    static const char* const kNames[] = {"null", "object", "array", "string", "boolean", "number"};
    return kNames[static_cast<int>(type)];
  }
};

// The values of a document, the first its root.
class Document : public json::Handler {
 public:
  explicit Document(std::deque<Value>& values) : values_(values) {}

  void BeginObject() override { open_.push_back(&Add(Value::Type::Object)); }
  void BeginArray() override { open_.push_back(&Add(Value::Type::Array)); }
  void End() override { open_.pop_back(); }
  void Key(std::string_view name) override { key_ = name; }
  void String(std::string_view text) override { Add(Value::Type::String).text = text; }
  void NumberValue(const json::Number& n) override {
    Value& v = Add(Value::Type::Number);
    switch (n.kind) {
      case json::Number::Kind::Signed: v.number = static_cast<double>(n.signed_integer); break;
      case json::Number::Kind::Unsigned: v.number = static_cast<double>(n.unsigned_integer); break;
      default: v.number = n.real; break;  // beyond a double: refused before reading
    }
  }
  void Boolean(bool value) override { Add(Value::Type::Boolean).boolean = value; }
  void Null() override { Add(Value::Type::Null); }

 private:
  Value& Add(Value::Type type) {
    Value& v = values_.emplace_back();
    v.type = type;
    if (!open_.empty()) {
      if (open_.back()->is_object()) v.key = key_;
      open_.back()->children.push_back(&v);
    }
    return v;
  }

  std::deque<Value>& values_;
  std::vector<Value*> open_;
  std::string key_;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The values of text, read as the tool always has: a byte order mark in
// front is skipped, a NUL byte after the document ends it.
void Read(std::string_view text, std::deque<Value>& values) {
  if (const std::optional<json::ParseErrorText> fault = json::FindParseError(text)) throw NotJson(fault->Tagged());
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  text = text.substr(0, text.find('\0'));
  Document document(values);
  if (!json::Reader(text.size() + 1).Read(text, document)) {
    throw NotJson(json::LocateError(text, {.max_depth = text.size() + 1, .refuse_repeated_members = false})
                      .value_or("not one JSON value"));
  }
}

std::string Ansi(const std::string& utf8) { return remoting::Utf8ToWindows1252(utf8); }

std::string TextAt(const Value& object, const char* key, const std::string& where) {
  const Value* found = object.find(key);
  if (found == nullptr || !found->is_string()) throw std::runtime_error(where + key + ": expected a text");
  return Ansi(found->text);
}

std::vector<std::string> LinesAt(const Value& object, const std::string& where) {
  std::vector<std::string> lines;
  const Value* found = object.find("lines");
  if (found == nullptr) return lines;
  if (!found->is_array()) throw std::runtime_error(where + "lines: expected a list of texts");
  for (const Value* line : found->children) {
    if (!line->is_string()) throw std::runtime_error(where + "lines: expected a list of texts");
    lines.push_back(Ansi(line->text));
  }
  return lines;
}

double Number(const Value& object, const char* key, const std::string& where) {
  const Value* found = object.find(key);
  if (found == nullptr || !found->is_number()) {
    throw std::runtime_error(where + key + ": expected a number in kalvor's result");
  }
  return found->number;
}

double NumberOr(const Value& object, const char* key, double otherwise) {
  const Value* found = object.find(key);
  return found != nullptr && found->is_number() ? found->number : otherwise;
}

// The sign a component has on the payslip: its effect on the net pay, or on
// the taxable wage when it leaves the net pay alone. 0: the employee does not
// see it (an employer's contribution only).
int EffectOnPay(const Value& component) {
  for (const char* factor : {"NettoloonFactor", "LoonLbFactor", "LoonSvwFactor"}) {
    const double value = NumberOr(component, factor, 0);
    if (value != 0) return value > 0 ? 1 : -1;
  }
  return 0;
}

// The components in the order they were added: fixed ones with their gross
// value (after a net-to-gross search, the gross found), relative ones with
// their premium.
std::vector<AmountRow> Components(const Value& result, const std::string& where) {
  std::vector<AmountRow> rows;
  const auto add = [&](const char* list, const char* amount) {
    const Value* found = result.find(list);
    if (found == nullptr) return;
    if (!found->is_array()) throw std::runtime_error(where + list + ": expected a list");
    int index = 0;
    for (const Value* component : found->children) {
      const std::string at = where + list + "[" + std::to_string(index++) + "].";
      const int sign = EffectOnPay(*component);
      if (sign == 0) continue;
      rows.push_back({TextAt(*component, "Naam", at), sign * std::fabs(Number(*component, amount, at)), false});
    }
  };
  add("fixed", "BrutoWaarde");
  add("relative", "Premie");
  return rows;
}

std::vector<AmountRow> Totals(const Value& results, const std::string& where) {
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
[[noreturn]] void WrongType(const Value& value, const char* wanted) {
  throw std::runtime_error(std::string("[json.exception.type_error.302] type must be ") + wanted + ", but is " +
                           value.type_name());
}

bool BooleanOr(const Value& object, const char* key, bool otherwise) {
  const Value* found = object.find(key);
  if (found == nullptr) return otherwise;
  if (found->type != Value::Type::Boolean) WrongType(*found, "boolean");
  return found->boolean;
}

std::string TextOr(const Value& object, const char* key, const std::string& otherwise) {
  const Value* found = object.find(key);
  if (found == nullptr) return otherwise;
  if (!found->is_string()) WrongType(*found, "string");
  return found->text;
}

}  // namespace

std::vector<Payslip> ReadPayslips(std::string_view text) {
  std::deque<Value> values;
  Read(text, values);
  const Value& document = values.front();
  if (!document.is_object()) throw std::runtime_error("the document is not a JSON object");
  const Value* employer = document.find("employer");
  if (employer == nullptr || !employer->is_object()) {
    throw std::runtime_error("employer: expected {\"name\": ..., \"lines\": [...]}");
  }
  const Value* payslips = document.find("payslips");
  if (payslips == nullptr || !payslips->is_array() || payslips->empty()) {
    throw std::runtime_error("payslips: expected a list of at least one payslip");
  }
  std::vector<Payslip> out;
  int index = 0;
  for (const Value* entry : payslips->children) {
    const std::string where = "payslips[" + std::to_string(index++) + "].";
    if (!entry->is_object()) throw std::runtime_error(where + ": expected an object");
    Payslip slip;
    slip.employer = TextAt(*employer, "name", "employer.");
    slip.employer_lines = LinesAt(*employer, "employer.");
    const Value* employee = entry->find("employee");
    if (employee == nullptr || !employee->is_object()) throw std::runtime_error(where + "employee: expected an object");
    slip.employee = TextAt(*employee, "name", where + "employee.");
    slip.employee_lines = LinesAt(*employee, where + "employee.");
    const bool own_period = entry->find("period") != nullptr;
    slip.period = TextAt(own_period ? *entry : document, "period", own_period ? where : "");
    const Value* result = entry->find("result");
    if (result == nullptr || !result->is_object()) throw std::runtime_error(where + "result: expected kalvor's result");
    if (!BooleanOr(*result, "ok", false)) {
      throw std::runtime_error(where + "result: kalvor did not compute this payslip: " +
                               TextOr(*result, "error", "no reason given"));
    }
    const Value* results = result->find("results");
    if (results == nullptr || !results->is_object()) throw std::runtime_error(where + "result.results: missing");
    slip.components = Components(*result, where + "result.");
    slip.totals = Totals(*results, where + "result.results.");
    if (const Value* messages = result->find("messages"); messages != nullptr && messages->is_array()) {
      for (const Value* message : messages->children) {
        if (message->is_string()) slip.notes.push_back(Ansi(message->text));
      }
    }
    out.push_back(std::move(slip));
  }
  return out;
}

}  // namespace tavinor::payslip_pdf

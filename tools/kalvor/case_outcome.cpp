#include "tools/kalvor/case_outcome.h"

#include <span>

#include "tools/kalvor/interface_members.h"

namespace kalvor_client {
namespace {

// The names of an interface's properties as keys ready to be written.
KnownKeys KeysOf(const InterfaceProperties& list) {
  std::vector<std::string_view> names;
  for (const Property& p : list.properties) names.push_back(p.name);
  return KnownKeys(names);
}

struct Keys {
  const InterfaceProperties& list;
  KnownKeys keys;
  explicit Keys(const InterfaceProperties& l) : list(l), keys(KeysOf(l)) {}
};

// "YYYY-MM-DD" of yyyymmdd.
void WriteDate(JsonWriter& out, int32_t yyyymmdd) {
  char text[10];
  const auto digits = [&text](int at, int count, int number) {
    for (int i = count - 1; i >= 0; --i, number /= 10) text[at + i] = static_cast<char>('0' + number % 10);
  };
  digits(0, 4, yyyymmdd / 10000);
  text[4] = '-';
  digits(5, 2, yyyymmdd / 100 % 100);
  text[7] = '-';
  digits(8, 2, yyyymmdd % 100);
  out.String(std::string_view(text, sizeof text));
}

// One object's properties; returns the values after them.
const CapturedValue* WriteObject(JsonWriter& out, const CaseOutcome& outcome, const Keys& keys,
                                 const CapturedValue* value) {
  const std::span<const Property> list = keys.list.properties;
  out.BeginObject();
  for (std::size_t i = 0; i < list.size(); ++i, ++value) {
    out.Key(keys.keys, i);
    switch (list[i].type) {
      case ValueType::Int:
        out.Integer(value->whole);
        break;
      case ValueType::Double:
        out.Number(value->number);
        break;
      case ValueType::Bool:
        out.Boolean(value->whole != 0);
        break;
      case ValueType::Date:
        WriteDate(out, value->whole);
        break;
      case ValueType::Text:
        out.String(outcome.Text(*value));
        break;
    }
  }
  out.EndObject();
  return value;
}

void WriteBoxes(JsonWriter& out, const std::vector<std::string>& boxes) {
  out.PlainKey("boxes");
  out.BeginArray();
  for (const std::string& text : boxes) out.String(text);
  out.EndArray();
}

}  // namespace

void CaseOutcome::Clear() {
  ok = false;
  error.clear();
  values.clear();
  fixed = 0;
  relative = 0;
  messages.clear();
  texts.clear();
  boxes.clear();
}

void CaseOutcome::SetText(CapturedValue& value, std::string_view text) {
  value.text_at = static_cast<uint32_t>(texts.size());
  value.text_size = static_cast<uint32_t>(text.size());
  texts.append(text);
}

void WriteOutcome(const CaseOutcome& outcome, JsonWriter& out) {
  static const Keys kKalvor(KalvorProperties());
  static const Keys kVast(VastComponentProperties());
  static const Keys kRelatief(RelatiefComponentProperties());

  out.BeginObject();
  out.PlainKey("ok");
  out.Boolean(outcome.ok);
  if (!outcome.ok) {
    out.PlainKey("error");
    out.String(outcome.error);
    WriteBoxes(out, outcome.boxes);
    out.EndObject();
    return;
  }
  out.Reserve(16384);
  const CapturedValue* value = outcome.values.data();
  out.PlainKey("results");
  value = WriteObject(out, outcome, kKalvor, value);
  out.PlainKey("messages");
  out.BeginArray();
  for (const CapturedValue& line : outcome.messages) out.String(outcome.Text(line));
  out.EndArray();
  out.PlainKey("fixed");
  out.BeginArray();
  for (std::size_t i = 0; i < outcome.fixed; ++i) value = WriteObject(out, outcome, kVast, value);
  out.EndArray();
  out.PlainKey("relative");
  out.BeginArray();
  for (std::size_t i = 0; i < outcome.relative; ++i) value = WriteObject(out, outcome, kRelatief, value);
  out.EndArray();
  WriteBoxes(out, outcome.boxes);
  out.EndObject();
}

}  // namespace kalvor_client

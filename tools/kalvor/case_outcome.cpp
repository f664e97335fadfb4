#include "tools/kalvor/case_outcome.h"

#include <cstring>
#include <span>

#include "tools/kalvor/interface_members.h"

namespace tavinor::kalvor {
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

// "YYYY-MM-DD" of yyyymmdd, in quotes: 12 bytes.
char* FormatDate(char* p, int32_t yyyymmdd) {
  const auto digits = [&p](int count, int number) {
    for (int i = count - 1; i >= 0; --i, number /= 10) p[i] = static_cast<char>('0' + number % 10);
    p += count;
  };
  *p++ = '"';
  digits(4, yyyymmdd / 10000);
  *p++ = '-';
  digits(2, yyyymmdd / 100 % 100);
  *p++ = '-';
  digits(2, yyyymmdd % 100);
  *p++ = '"';
  return p;
}

// One object's properties, written in one piece; returns the values after them.
const CapturedValue* WriteObject(JsonWriter& out, const CaseOutcome& outcome, const Keys& keys,
                                 const CapturedValue* value) {
  const std::span<const Property> list = keys.list.properties;
  // Room for every key and value; no text is longer than all texts together.
  const std::size_t room = 2 + list.size() * (KnownKeys::kStride + JsonWriter::kLongestNumber) +
                           JsonWriter::RoomForString(outcome.texts.size());
  char* p = out.Raw(room);
  *p++ = '{';
  for (std::size_t i = 0; i < list.size(); ++i, ++value) {
    p = keys.keys.Write(p, i, i == 0);
    switch (list[i].type) {
      case ValueType::Int:
        p = JsonWriter::FormatInteger(p, value->whole);
        break;
      case ValueType::Double:
        p = JsonWriter::FormatNumber(p, value->number);
        break;
      case ValueType::Bool:
        p = JsonWriter::FormatBoolean(p, value->whole != 0);
        break;
      case ValueType::Date:
        p = FormatDate(p, value->whole);
        break;
      case ValueType::Text:
        p = JsonWriter::FormatString(p, outcome.Text(*value));
        break;
    }
  }
  *p++ = '}';
  out.EndRaw(p);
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
  id.clear();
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
  if (!outcome.id.empty()) {
    out.PlainKey("id");
    char* p = out.Raw(outcome.id.size());
    std::memcpy(p, outcome.id.data(), outcome.id.size());
    out.EndRaw(p + outcome.id.size());
  }
  out.PlainKey("ok");
  out.Boolean(outcome.ok);
  if (!outcome.ok) {
    out.PlainKey("error");
    out.String(outcome.error);
  }
  if (outcome.values.empty()) {  // nothing was calculated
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

}  // namespace tavinor::kalvor

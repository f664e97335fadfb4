/*
 * Writes one calculated case as a JSON object: id, ok and error first, then the chosen IKalvor
 * properties under "results", the messages, optionally the "fixed" and "relative" component lists,
 * and the boxes last. All property values come from one flat CapturedValue array, read in that
 * order: the result properties, then each fixed component's properties, then each relative one's.
 * Each WriteObject call returns the position just past the values it used. Text values hold only
 * an offset and size into the outcome's shared texts string, which SetText fills. ResultFields
 * decides which properties and keys "results" uses and whether components are written.
 */
#include "tools/kalvor/case_outcome.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>

#include "tools/kalvor/interface_members.h"

namespace tavinor::kalvor {
namespace {

// The names of properties as keys ready to be written.
KnownKeys KeysOf(std::span<const Property> list) {
  // Names are kept in list order, so key i belongs to property i when WriteObject writes them by
  // index.
  std::vector<std::string_view> names;
  for (const Property& p : list) names.push_back(p.name);
  return KnownKeys(names);
}

// Pairs a property list with keys prepared from it, so the component lists build their keys only
// once.
struct Keys {
  std::span<const Property> list;
  KnownKeys keys;
  explicit Keys(const InterfaceProperties& l) : list(l.properties), keys(KeysOf(l.properties)) {}
};

// "YYYY-MM-DD" of yyyymmdd, in quotes: 12 bytes.
char* FormatDate(char* p, int32_t yyyymmdd) {
  // Writes the number right to left into exactly count characters, zero padded: 20261213 gives
  // "2026-12-13", plus two quotes, 12 bytes in all.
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
const CapturedValue* WriteObject(JsonWriter& out, const CaseOutcome& outcome, std::span<const Property> list,
                                 const KnownKeys& keys, const CapturedValue* value) {
  // Room for every key and value; no text is longer than all texts together.
  const std::size_t room = 2 + list.size() * (KnownKeys::kStride + JsonWriter::kLongestNumber) +
                           JsonWriter::RoomForString(outcome.texts.size());
  // Characters go straight into the space Raw returns, and EndRaw is given the position after the
  // last one.
  char* p = out.Raw(room);
  *p++ = '{';
  // value moves one step for each property, so the returned pointer is the first value of whatever
  // is written next.
  for (std::size_t i = 0; i < list.size(); ++i, ++value) {
    // i == 0 marks the object's first key.
    p = keys.Write(p, i, i == 0);
    switch (list[i].type) {
      case ValueType::Int:
        p = JsonWriter::FormatInteger(p, value->whole);
        break;
      case ValueType::Double:
        p = JsonWriter::FormatNumber(p, value->number);
        break;
      case ValueType::Bool:
        // A boolean is kept in whole; any nonzero value writes true.
        p = JsonWriter::FormatBoolean(p, value->whole != 0);
        break;
      case ValueType::Date:
        // A date is kept in whole as a yyyymmdd integer.
        p = FormatDate(p, value->whole);
        break;
      case ValueType::Text:
        // Reads the text at the value's offset and size in the shared texts string.
        p = JsonWriter::FormatString(p, outcome.Text(*value));
        break;
    }
  }
  *p++ = '}';
  out.EndRaw(p);
  return value;
}

// Written in both paths of WriteOutcome, including a case that calculated nothing.
void WriteBoxes(JsonWriter& out, const std::vector<std::string>& boxes) {
  out.PlainKey("boxes");
  out.BeginArray();
  for (const std::string& text : boxes) out.String(text);
  out.EndArray();
}

// Only spaces are removed, not tabs; an all-space text gives an empty view, so "  " counts as no
// name.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Every IKalvor property, with indexes 0 to n-1 in declared order.
ResultFields::ResultFields() : keys_(KeysOf(KalvorProperties().properties)) {
  const std::span<const Property> all = KalvorProperties().properties;
  for (std::size_t i = 0; i < all.size(); ++i) indexes_.push_back(static_cast<int>(i));
  properties_.assign(all.begin(), all.end());
}

// keys_ starts empty and is rebuilt at the end from the chosen properties; a named field list
// never writes the component lists.
ResultFields::ResultFields(std::string_view names) : keys_(std::span<const std::string_view>{}) {
  const InterfaceProperties& list = KalvorProperties();
  components_ = false;
  if (Trimmed(names).empty()) throw std::invalid_argument("--fields names no field");
  // The loop runs while start <= size, so a trailing comma yields an empty last name and throws. A
  // missing comma becomes size, so the last name runs to the end: "A, B" gives "A" and "B", while
  // "A,,B" throws at the second name.
  for (std::size_t start = 0; start <= names.size();) {
    const std::size_t comma = std::min(names.find(',', start), names.size());
    const std::string_view name = Trimmed(names.substr(start, comma - start));
    start = comma + 1;
    if (name.empty()) throw std::invalid_argument("--fields has an empty name in '" + std::string(names) + "'");
    // A negative index means the name is not an IKalvor property.
    const int index = list.Find(name);
    if (index < 0) {
      throw std::invalid_argument("unknown field '" + std::string(name) + "' in --fields (not a property of IKalvor)");
    }
    // Refusing a repeated name keeps each property written at most once under "results".
    if (std::find(indexes_.begin(), indexes_.end(), index) != indexes_.end()) {
      throw std::invalid_argument("field '" + std::string(name) + "' named twice in --fields");
    }
    indexes_.push_back(index);
    properties_.push_back(list.properties[static_cast<std::size_t>(index)]);
  }
  keys_ = KeysOf(properties_);
}

// Empties every field so that one outcome can be reused for the next case.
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

// Appends the text to the shared buffer and records its start and length; the offset is taken
// before the append.
void CaseOutcome::SetText(CapturedValue& value, std::string_view text) {
  value.text_at = static_cast<uint32_t>(texts.size());
  value.text_size = static_cast<uint32_t>(text.size());
  texts.append(text);
}

void WriteOutcome(const CaseOutcome& outcome, const ResultFields& fields, JsonWriter& out) {
  // Built once, on the first call, and shared by every later call.
  static const Keys kVast(VastComponentProperties());
  static const Keys kRelatief(RelatiefComponentProperties());

  out.BeginObject();
  // The id goes in as it stands, with no quoting or escaping, so it must already be valid JSON
  // text.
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
  // With no values there are no results or messages, only ok, any error and the boxes.
  if (outcome.values.empty()) {  // nothing was calculated
    WriteBoxes(out, outcome.boxes);
    out.EndObject();
    return;
  }
  out.Reserve(16384);
  const CapturedValue* value = outcome.values.data();
  out.PlainKey("results");
  // The result properties use the first values; value now points at the first fixed component.
  value = WriteObject(out, outcome, fields.properties(), fields.keys(), value);
  out.PlainKey("messages");
  out.BeginArray();
  for (const CapturedValue& line : outcome.messages) out.String(outcome.Text(line));
  out.EndArray();
  // Without components, the values left over after the results are never read.
  if (fields.components()) {
    out.PlainKey("fixed");
    out.BeginArray();
    for (std::size_t i = 0; i < outcome.fixed; ++i) value = WriteObject(out, outcome, kVast.list, kVast.keys, value);
    out.EndArray();
    out.PlainKey("relative");
    out.BeginArray();
    for (std::size_t i = 0; i < outcome.relative; ++i) {
      value = WriteObject(out, outcome, kRelatief.list, kRelatief.keys, value);
    }
    out.EndArray();
  }
  WriteBoxes(out, outcome.boxes);
  out.EndObject();
}

}  // namespace tavinor::kalvor

#include "tools/kalvor/case_runner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/automation/client.h"
#include "platform/automation/error_info.h"
#include "platform/automation/text.h"
#include "platform/values/automation_date.h"
#include "platform/values/text.h"

namespace tavinor::kalvor {

using tavinor::automation::Bstr;
using tavinor::automation::ComPtr;
using tavinor::automation::Variant;

struct CaseRunner::Methods {
  // IKalvor
  MemberName RelComp{"RelComp"};
  MemberName VastComp{"VastComp"};
  MemberName ClearData{"ClearData"};
  MemberName PercentagesBerekenen{"PercentagesBerekenen"};
  MemberName ExecuteLB{"ExecuteLB"};
  MemberName AddVasteComponent{"AddVasteComponent"};
  MemberName AddRelatieveComponent{"AddRelatieveComponent"};
  MemberName MeldingItem{"MeldingItem"};
  // IRelatiefComponenten, IVasteComponenten
  MemberName ClearRelatieve{"Clear"};
  MemberName ClearVaste{"Clear"};
  // IRelatiefComponent
  MemberName AddGrondslag{"AddGrondslag"};
  MemberName AddLoonSvwGrondslag{"AddLoonSvwGrondslag"};
  MemberName AddLoonZvwGrondslag{"AddLoonZvwGrondslag"};
  MemberName AddNominaleGrondslag{"AddNominaleGrondslag"};
};

namespace {

// A failure of one case, with the place in the case it concerns.
class CaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where in a case a value is ("relative[0].bases[1]"); written out only
// for a message.
struct Place {
  std::string_view section;  // "inputs", "fixed", "relative", "overrides", "results"
  int index = -1;            // [index]
  bool bases = false;        // .bases
  int base = -1;             // [base]

  std::string Text() const {
    std::string text(section);
    if (index >= 0) text += "[" + std::to_string(index) + "]";
    if (bases) text += ".bases";
    if (base >= 0) text += "[" + std::to_string(base) + "]";
    return text;
  }
  std::string Of(std::string_view member) const { return Text() + "." + std::string(member); }
};

bool SameIgnoringCase(std::string_view a, std::string_view b) { return tavinor::EqualsIgnoringAsciiCase(a, b); }

std::string Shown(const JsonDocument& document, const JsonValue& value) {
  std::string text = document.Dump(value);
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

// The JSON value as the property's automation value in v (a text owned by
// text); false when it is none.
bool ToVariant(const JsonValue& value, ValueType type, VARIANT& v, Bstr& text) {
  constexpr auto kMin = std::numeric_limits<int32_t>::min();
  constexpr auto kMax = std::numeric_limits<int32_t>::max();
  switch (type) {
    case ValueType::Int:
      v.vt = VT_I4;
      if (value.kind == JsonValue::Kind::Unsigned) {
        if (value.unsigned_integer > static_cast<uint64_t>(kMax)) return false;
        v.lVal = static_cast<int32_t>(value.unsigned_integer);
      } else if (value.kind == JsonValue::Kind::Integer) {
        if (value.integer < kMin || value.integer > kMax) return false;
        v.lVal = static_cast<int32_t>(value.integer);
      } else {
        if (value.kind != JsonValue::Kind::Float) return false;
        if (value.real != std::trunc(value.real) || value.real < kMin || value.real > kMax) return false;
        v.lVal = static_cast<int32_t>(value.real);
      }
      return true;
    case ValueType::Double:
      if (!value.is_number()) return false;
      v.vt = VT_R8;
      v.dblVal = value.number();
      return true;
    case ValueType::Bool:
      if (!value.is_boolean()) return false;
      v.vt = VT_BOOL;
      v.boolVal = value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case ValueType::Date: {
      tavinor::Date date = 0;
      if (!value.is_string() || !tavinor::ParseIsoDate(value.text, date)) return false;
      v.vt = VT_DATE;
      v.date = date;
      return true;
    }
    case ValueType::Text:
      if (!value.is_string()) return false;
      text = Bstr(value.text);
      v.vt = VT_BSTR;
      v.bstrVal = text.Get();
      return true;
  }
  return false;
}

CaseError WrongValue(const JsonDocument& document, const JsonValue& value, ValueType type, const std::string& where) {
  return CaseError(where + ": expected " + TypeName(type) + ", got " + Shown(document, value));
}

// The value, converted to the property's type as automation converts it
// when it came back as another, into captured. A date is checked here
// (DecodeDate refuses one outside the years 1 to 9999), so that writing
// the outcome cannot fail.
void Capture(const VARIANT& v, ValueType type, CapturedValue& captured, CaseOutcome& outcome) {
  switch (type) {
    case ValueType::Int:
      captured.whole = v.vt == VT_I4 ? v.lVal : Variant(v).ToInt();
      return;
    case ValueType::Double:
      captured.number = v.vt == VT_R8 ? v.dblVal : Variant(v).ToDouble();
      return;
    case ValueType::Bool:
      captured.whole = (v.vt == VT_BOOL ? v.boolVal != 0 : Variant(v).ToBool()) ? 1 : 0;
      return;
    case ValueType::Date: {
      const tavinor::CalendarDate c = tavinor::DecodeDate(v.vt == VT_DATE ? v.date : Variant(v).ToDate());
      captured.whole = c.year * 10000 + c.month * 100 + c.day;
      return;
    }
    case ValueType::Text:
      outcome.SetText(captured, v.vt == VT_BSTR ? tavinor::automation::ToUtf8(v.bstrVal) : Variant(v).ToText());
      return;
  }
}

// A property's value as it came back; scalars need no clearing.
struct GotValue {
  VARIANT value{};
  GotValue() = default;
  GotValue(const GotValue&) = delete;
  GotValue& operator=(const GotValue&) = delete;
  ~GotValue() {
    if (value.vt != VT_I4 && value.vt != VT_R8 && value.vt != VT_BOOL && value.vt != VT_DATE && value.vt != VT_EMPTY) {
      VariantClear(&value);
    }
  }
};

}  // namespace

// One case: sets its values on the object and reads every result.
class CaseBuilder {
 public:
  CaseBuilder(CaseRunner& runner, const JsonDocument& document)
      : r_(runner), m_(*runner.methods_), d_(document) {}

  // Sets the case on the object and runs it; every result is read into out
  // when the calculation ran. Returns what ExecuteLB answered.
  bool Run(const JsonValue& c, CaseOutcome& out) {
    if (!c.is_object()) throw CaseError("a case is a JSON object with \"inputs\", \"fixed\" and \"relative\"");
    const JsonValue* inputs = nullptr;
    const JsonValue* fixed = nullptr;
    const JsonValue* relative = nullptr;
    const JsonValue* overrides = nullptr;
    for (const JsonValue& item : d_.Children(c)) {
      if (item.key == "id") {
        out.id = d_.Dump(item);  // echoed whatever goes wrong after this
      }
    }
    for (const JsonValue& item : d_.Children(c)) {
      if (item.key == "id") {
        continue;
      } else if (item.key == "inputs") {
        inputs = &item;
      } else if (item.key == "fixed") {
        fixed = &item;
      } else if (item.key == "relative") {
        relative = &item;
      } else if (item.key == "overrides") {
        overrides = &item;
      } else {
        throw CaseError("unknown key \"" + std::string(item.key) +
                        "\" (a case has id, inputs, fixed, relative and overrides)");
      }
    }
    if (!inputs) throw CaseError("inputs: missing (at least Einddatum and Geboortedatum)");
    ExpectObject(*inputs, Place{"inputs"});
    // The inputs' properties, found once. Without an end date and a date of
    // birth the object would tax the pay of a period in 2003 or of someone
    // born in 1899.
    static const int kEndDate = KalvorProperties().Find("Einddatum");
    static const int kBirthDate = KalvorProperties().Find("Geboortedatum");
    std::vector<int>& indexes = r_.input_indexes_;
    indexes.clear();
    bool has_end_date = false;
    bool has_birth_date = false;
    for (const JsonValue& item : d_.Children(*inputs)) {
      const int index = KalvorProperties().Find(item.key);
      indexes.push_back(index);
      has_end_date = has_end_date || index == kEndDate;
      has_birth_date = has_birth_date || index == kBirthDate;
    }
    if (!has_end_date) throw CaseError("inputs.Einddatum: missing (the end of the pay period, \"YYYY-MM-DD\")");
    if (!has_birth_date) throw CaseError("inputs.Geboortedatum: missing (the employee's date of birth, \"YYYY-MM-DD\")");

    // The object is made ready for this case now; what its inputs set
    // anyway need not be set back first.
    ++r_.case_number_;
    for (const int index : indexes) {
      if (index >= 0) r_.rewritten_[static_cast<std::size_t>(index)] = r_.case_number_;
    }
    r_.Reset();

    IDispatch* k = r_.kalvor_.Get();
    std::size_t i = 0;
    for (const JsonValue& member : d_.Children(*inputs)) {
      PutKalvorProperty(indexes[i++], member, Place{"inputs"});
    }
    if (fixed) AddFixed(*fixed);
    if (relative) AddRelative(*relative);
    Call(k, m_.PercentagesBerekenen, {}, "PercentagesBerekenen");
    if (overrides) {
      ExpectObject(*overrides, Place{"overrides"});
      for (const JsonValue& member : d_.Children(*overrides)) {
        PutKalvorProperty(KalvorProperties().Find(member.key), member, Place{"overrides"});
      }
    }
    const Variant done = Call(k, m_.ExecuteLB, {}, "ExecuteLB");
    Result(out);
    return done.ToBool();
  }

 private:
  static void ExpectObject(const JsonValue& value, const Place& where) {
    if (!value.is_object()) throw CaseError(where.Text() + ": expected an object {member: value, ...}");
  }
  static void ExpectArray(const JsonValue& value, const Place& where) {
    if (!value.is_array()) throw CaseError(where.Text() + ": expected an array");
  }

  Variant Call(IDispatch* object, MemberName& method, std::initializer_list<Variant> args, std::string_view where) {
    try {
      return tavinor::kalvor::Call(object, method, args);
    } catch (const CallFailed& e) {
      throw CaseError(std::string(where) + ": " + e.what());
    }
  }

  ComPtr<IDispatch> CallForObject(IDispatch* object, MemberName& method, std::initializer_list<Variant> args,
                                  const Place& where) {
    try {
      return ObjectOf(tavinor::kalvor::Call(object, method, args), method.name);
    } catch (const CallFailed& e) {
      throw CaseError(where.Text() + ": " + e.what());
    }
  }

  // Puts one property (the member's key names it).
  void Put(IDispatch* object, CaseRunner::Ids& ids, const JsonValue& member, const Place& where) {
    PutAt(object, ids, ids.properties->Find(member.key), member, where);
  }

  // Puts the property with this index in the interface's list (-1: none
  // has the member's name).
  void PutAt(IDispatch* object, CaseRunner::Ids& ids, int index, const JsonValue& member, const Place& where) {
    const InterfaceProperties& list = *ids.properties;
    const std::string_view name = member.key;
    if (index < 0) {
      throw CaseError(where.Of(name) + ": " + std::string(list.interface_name) + " has no property " + std::string(name));
    }
    const Property& p = list.properties[static_cast<std::size_t>(index)];
    if (!p.writable) throw CaseError(where.Of(name) + ": " + std::string(p.name) + " can only be read");
    VARIANT v{};
    Bstr text;
    if (!ToVariant(member, p.type, v, text)) throw WrongValue(d_, member, p.type, where.Of(name));
    try {
      r_.property_writer_.Put(object, ids.Of(object, index), v);
    } catch (const CallFailed& e) {
      throw CaseError(where.Of(name) + ": " + e.what());
    }
  }

  // Puts an IKalvor property, to be set back before the next case.
  void PutKalvorProperty(int index, const JsonValue& member, const Place& where) {
    PutAt(r_.kalvor_.Get(), r_.kalvor_ids_, index, member, where);
    char& written = r_.written_[static_cast<std::size_t>(index)];
    if (!written) r_.written_list_.push_back(index);
    written = true;
  }

  // The object numbers the components it adds on from the last one it
  // gave, also across ClearData; each case numbers its own from 1 in the
  // order they are added (fixed, then relative), as on a new object, so that
  // its bases can point at them.
  void Number(IDispatch* component, CaseRunner::Ids& ids, const Place& where) {
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = ++numbered_;
    try {
      r_.property_writer_.Put(component, ids.Of(component, ids.id_index), id);
    } catch (const CallFailed& e) {
      throw CaseError(where.Text() + ".Id: " + e.what());
    }
  }

  void AddFixed(const JsonValue& list) {
    ExpectArray(list, Place{"fixed"});
    int i = 0;
    for (const JsonValue& component_json : d_.Children(list)) {
      const Place where{"fixed", i++};
      ExpectObject(component_json, where);
      ComPtr<IDispatch> component = CallForObject(r_.kalvor_.Get(), m_.AddVasteComponent, {}, where);
      Number(component.Get(), r_.vast_ids_, where);
      for (const JsonValue& member : d_.Children(component_json)) Put(component.Get(), r_.vast_ids_, member, where);
      r_.fixed_.push_back(std::move(component));
    }
  }

  void AddRelative(const JsonValue& list) {
    ExpectArray(list, Place{"relative"});
    int i = 0;
    for (const JsonValue& component_json : d_.Children(list)) {
      const Place where{"relative", i++};
      ExpectObject(component_json, where);
      ComPtr<IDispatch> component = CallForObject(r_.kalvor_.Get(), m_.AddRelatieveComponent, {}, where);
      Number(component.Get(), r_.relatief_ids_, where);
      for (const JsonValue& member : d_.Children(component_json)) {
        if (SameIgnoringCase(member.key, "bases")) {
          AddBases(component.Get(), member, Place{where.section, where.index, true});
        } else {
          Put(component.Get(), r_.relatief_ids_, member, where);
        }
      }
      r_.relative_.push_back(std::move(component));
    }
  }

  void AddBases(IDispatch* component, const JsonValue& bases, const Place& where) {
    ExpectArray(bases, where);
    int j = 0;
    for (const JsonValue& base : d_.Children(bases)) {
      const Place place{where.section, where.index, true, j++};
      ExpectObject(base, place);
      // The kind of base: the SVW wage, the Zvw wage, a nominal amount, or
      // a plain entry whose properties say what it points at.
      const JsonValue* kind_value = nullptr;
      std::string_view kind;
      for (const JsonValue& member : d_.Children(base)) {
        for (const char* k : {"svw", "zvw", "nominaal"}) {
          if (!SameIgnoringCase(member.key, k)) continue;
          if (kind_value) throw CaseError(place.Text() + ": give one of svw, zvw and nominaal");
          kind_value = &member;
          kind = k;
        }
      }
      ComPtr<IDispatch> entry;
      if (kind == "svw" || kind == "zvw") {
        if (!(kind_value->is_boolean() && kind_value->boolean)) {
          throw CaseError(place.Of(kind) + ": expected true, got " + Shown(d_, *kind_value));
        }
        entry = CallForObject(component, kind == "svw" ? m_.AddLoonSvwGrondslag : m_.AddLoonZvwGrondslag, {}, place);
      } else if (kind == "nominaal") {
        VARIANT v{};
        Bstr unused;
        if (!ToVariant(*kind_value, ValueType::Double, v, unused)) {
          throw WrongValue(d_, *kind_value, ValueType::Double, place.Of("nominaal"));
        }
        entry = CallForObject(component, m_.AddNominaleGrondslag, {Variant(v.dblVal)}, place);
      } else {
        entry = CallForObject(component, m_.AddGrondslag, {}, place);
      }
      for (const JsonValue& member : d_.Children(base)) {
        if (&member == kind_value) continue;
        Put(entry.Get(), r_.relatief_ids_, member, place);
      }
    }
  }

  // Reads the properties of the list with these indexes, in that order.
  void CaptureProperties(CaseOutcome& out, IDispatch* object, CaseRunner::Ids& ids, std::span<const int> indexes,
                         const Place& where) {
    const std::span<const Property> list = ids.properties->properties;
    const std::size_t first = out.values.size();
    out.values.resize(first + indexes.size());
    CapturedValue* captured = out.values.data() + first;
    PropertyReader reader;
    for (const int index : indexes) {
      const Property& property = list[static_cast<std::size_t>(index)];
      try {
        GotValue got;
        reader.Into(object, ids.Of(object, index), &got.value);
        Capture(got.value, property.type, *captured++, out);
      } catch (const std::exception& e) {
        throw CaseError(where.Of(property.name) + ": " + e.what());
      }
    }
  }

  void CaptureProperties(CaseOutcome& out, IDispatch* object, CaseRunner::Ids& ids, const Place& where) {
    CaptureProperties(out, object, ids, ids.all, where);
  }

  void Result(CaseOutcome& out) {
    IDispatch* k = r_.kalvor_.Get();
    CaptureProperties(out, k, r_.kalvor_ids_, r_.fields_.indexes(), Place{"results"});

    static const int kMeldingCount = KalvorProperties().Find("MeldingCount");
    const int count = GetProperty(k, r_.kalvor_ids_.Of(k, kMeldingCount)).ToInt();
    const DISPID item = Resolve(k, m_.MeldingItem);
    for (int i = 0; i < count; ++i) {
      Variant index(static_cast<int32_t>(i));
      Variant line;
      try {
        Invoke(k, item, DISPATCH_PROPERTYGET, &index.get(), 1, line.Put());
      } catch (const CallFailed& e) {
        throw CaseError("MeldingItem(" + std::to_string(i) + "): " + e.what());
      }
      out.messages.emplace_back();
      out.SetText(out.messages.back(), line.ToText());
    }

    if (!r_.fields_.components()) return;
    for (std::size_t i = 0; i < r_.fixed_.size(); ++i) {
      CaptureProperties(out, r_.fixed_[i].Get(), r_.vast_ids_, Place{"fixed", static_cast<int>(i)});
    }
    out.fixed = r_.fixed_.size();
    for (std::size_t i = 0; i < r_.relative_.size(); ++i) {
      CaptureProperties(out, r_.relative_[i].Get(), r_.relatief_ids_, Place{"relative", static_cast<int>(i)});
    }
    out.relative = r_.relative_.size();
  }

  CaseRunner& r_;
  CaseRunner::Methods& m_;
  const JsonDocument& d_;
  int32_t numbered_ = 0;
};

CaseRunner::Ids::Ids(const InterfaceProperties& p)
    : properties(&p), ids(p.properties.size(), DISPID_UNKNOWN), all(p.properties.size()), id_index(p.Find("Id")) {
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
}

DISPID CaseRunner::Ids::Of(IDispatch* object, int index) {
  DISPID& id = ids[static_cast<std::size_t>(index)];
  if (id == DISPID_UNKNOWN) {
    MemberName name{properties->properties[static_cast<std::size_t>(index)].name};
    id = Resolve(object, name);
  }
  return id;
}

CaseRunner::CaseRunner(std::string_view prog_id, ResultFields fields)
    : methods_(std::make_unique<Methods>()), fields_(std::move(fields)) {
  if (FAILED(tavinor::automation::CreateObject(prog_id, IDispatch::iid, kalvor_.PutVoid()))) {
    const auto info = tavinor::automation::TakeErrorInfo();
    throw CallFailed("cannot create " + std::string(prog_id) + ": " +
                     (info ? info->description : std::string("unknown error")));
  }
  IDispatch* k = kalvor_.Get();
  relatieve_ = ObjectOf(Call(k, methods_->RelComp), "RelComp");
  vaste_ = ObjectOf(Call(k, methods_->VastComp), "VastComp");
  // The starting value of every input, to set back what a case wrote.
  const InterfaceProperties& list = KalvorProperties();
  initial_.resize(list.properties.size());
  written_.assign(list.properties.size(), false);
  rewritten_.assign(list.properties.size(), 0);
  for (std::size_t i = 0; i < list.properties.size(); ++i) {
    if (list.properties[i].writable) initial_[i] = GetProperty(k, kalvor_ids_.Of(k, static_cast<int>(i)));
  }
  previous_handler_ = tavinor::ui::InstallHandler([this](const tavinor::ui::Message& message) {
    boxes_.push_back(message.text);
    return tavinor::ui::SafeAnswer(message.buttons);
  });
}

CaseRunner::~CaseRunner() { tavinor::ui::InstallHandler(std::move(previous_handler_)); }

void CaseRunner::Reset() {
  if (!used_) {
    used_ = true;
    return;
  }
  IDispatch* k = kalvor_.Get();
  Call(k, methods_->ClearData);
  Call(relatieve_.Get(), methods_->ClearRelatieve);
  Call(vaste_.Get(), methods_->ClearVaste);
  // Every case sets its own end date; setting it back would only bring the
  // starting value (no date) into range with a message box.
  // An input the case writes itself stays on the list of those written.
  static const int kEndDate = KalvorProperties().Find("Einddatum");
  std::size_t kept = 0;
  for (const int index : written_list_) {
    const auto i = static_cast<std::size_t>(index);
    if (rewritten_[i] == case_number_) {
      written_list_[kept++] = index;
      continue;
    }
    if (index != kEndDate) property_writer_.Put(k, kalvor_ids_.Of(k, index), initial_[i].get());
    written_[i] = false;
  }
  written_list_.resize(kept);
}

namespace {

void ParseCase(std::string_view case_json, ParsedCase& parsed) {
  try {
    parsed.document.Parse(case_json);
    parsed.ok = true;
    parsed.error.clear();
  } catch (const std::exception& e) {
    parsed.ok = false;
    parsed.error = e.what();
  }
}

// The error of a case on line `line` of the input: the line named first, and
// in a syntax error (read from that one line) in place of line 1.
void NameLine(std::string& error, int line) {
  const std::string number = std::to_string(line);
  constexpr std::string_view kFirstLine = "parse error at line 1, column";
  if (error.starts_with("invalid JSON: ")) {
    if (const auto at = error.find(kFirstLine); at != std::string::npos) {
      error.replace(at, kFirstLine.size(), "parse error at line " + number + ", column");
    }
  }
  error.insert(0, "line " + number + ": ");
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += '\n';
    joined += text;
  }
  return joined;
}

}  // namespace

CaseResult CaseRunner::Run(std::string_view case_json, int line) {
  CaseResult result;
  Run(case_json, result, line);
  return result;
}

void CaseRunner::RunIntoWriter(std::string_view case_json, int line) {
  ParseCase(case_json, parsed_);
  Compute(parsed_, outcome_);
  if (!outcome_.ok && line > 0) NameLine(outcome_.error, line);
  writer_.Clear();
  WriteOutcome(outcome_, fields_, writer_);
}

void CaseRunner::Run(std::string_view case_json, CaseResult& result, int line) {
  RunIntoWriter(case_json, line);
  writer_.TakeInto(result.json);
  result.ok = outcome_.ok;
}

bool CaseRunner::RunAppending(std::string_view case_json, std::string& out, int line) {
  RunIntoWriter(case_json, line);
  out += writer_.text();
  writer_.Clear();
  return outcome_.ok;
}

void CaseRunner::Compute(const ParsedCase& parsed, CaseOutcome& outcome) {
  outcome.Clear();
  boxes_.clear();
  try {
    if (!parsed.ok) throw CaseError(parsed.error);
    const bool calculated = CaseBuilder(*this, parsed.document).Run(parsed.document.root(), outcome);
    // A message box means the library met something it could not compute
    // as asked (an internal error, a date or period out of range): the
    // figures are not a payslip, though they stay for inspection.
    if (!boxes_.empty()) {
      outcome.error = Joined(boxes_);
    } else if (!calculated) {
      outcome.error = "ExecuteLB: the calculation failed";
    } else {
      outcome.ok = true;
    }
  } catch (const std::exception& e) {
    std::string id = std::move(outcome.id);
    outcome.Clear();
    outcome.id = std::move(id);
    outcome.error = e.what();
  }
  // The case's components go now, as they would with the case's own object.
  fixed_.clear();
  relative_.clear();
  outcome.boxes.swap(boxes_);
}

}  // namespace tavinor::kalvor

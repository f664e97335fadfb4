#include "tools/kalvor/case_runner.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/automation/client.h"
#include "platform/automation/error_info.h"
#include "platform/automation/text.h"
#include "platform/values/automation_date.h"
#include "tools/kalvor/json_writer.h"

namespace kalvor_client {

using tavinor::automation::ComPtr;
using tavinor::automation::DateValue;
using tavinor::automation::Variant;
using Json = nlohmann::ordered_json;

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

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string Shown(const Json& value) {
  std::string text = value.dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

// "YYYY-MM-DD" of a day that exists; nothing else.
bool ParseIsoDate(const std::string& text, tavinor::Date& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8};
  const int lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < lengths[p]; ++i) {
      const char c = text[static_cast<std::size_t>(starts[p] + i)];
      if (c < '0' || c > '9') return false;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  }
  if (!tavinor::IsValidDate(parts[0], parts[1], parts[2])) return false;
  date = tavinor::EncodeDate(parts[0], parts[1], parts[2]);
  return true;
}

// The JSON value as the property's automation value, or a CaseError.
Variant ToVariant(const Json& value, ValueType type, const std::string& where) {
  auto wrong = [&]() -> CaseError {
    return CaseError(where + ": expected " + TypeName(type) + ", got " + Shown(value));
  };
  switch (type) {
    case ValueType::Int: {
      double number = 0;
      if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
          const auto u = value.get<std::uint64_t>();
          if (u > static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max())) throw wrong();
          return Variant(static_cast<int32_t>(u));
        }
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) throw wrong();
        return Variant(static_cast<int32_t>(i));
      }
      if (!value.is_number_float()) throw wrong();
      number = value.get<double>();
      if (number != std::trunc(number) || number < std::numeric_limits<int32_t>::min() ||
          number > std::numeric_limits<int32_t>::max()) {
        throw wrong();
      }
      return Variant(static_cast<int32_t>(number));
    }
    case ValueType::Double:
      if (!value.is_number()) throw wrong();
      return Variant(value.get<double>());
    case ValueType::Bool:
      if (!value.is_boolean()) throw wrong();
      return Variant(value.get<bool>());
    case ValueType::Date: {
      tavinor::Date date = 0;
      if (!value.is_string() || !ParseIsoDate(value.get_ref<const std::string&>(), date)) throw wrong();
      return Variant(DateValue{date});
    }
    case ValueType::Text:
      if (!value.is_string()) throw wrong();
      return Variant(std::string_view(value.get_ref<const std::string&>()));
  }
  throw wrong();
}

// The value as the property's type; a value of another type is converted
// (or fails) as automation converts it.
void WriteValue(JsonWriter& out, const VARIANT& v, ValueType type) {
  switch (type) {
    case ValueType::Int:
      return out.Integer(v.vt == VT_I4 ? v.lVal : Variant(v).ToInt());
    case ValueType::Double:
      return out.Number(v.vt == VT_R8 ? v.dblVal : Variant(v).ToDouble());
    case ValueType::Bool:
      return out.Boolean(v.vt == VT_BOOL ? v.boolVal != 0 : Variant(v).ToBool());
    case ValueType::Date:
      return out.String(tavinor::FormatIsoDate(v.vt == VT_DATE ? v.date : Variant(v).ToDate()));
    case ValueType::Text:
      return out.String(Variant(v).ToText());
  }
}

}  // namespace

// One case: sets its values on the object and writes the result.
class CaseBuilder {
 public:
  explicit CaseBuilder(CaseRunner& runner) : r_(runner), m_(*runner.methods_) {}

  std::string Run(const Json& c) {
    if (!c.is_object()) throw CaseError("a case is a JSON object with \"inputs\", \"fixed\" and \"relative\"");
    const Json* inputs = nullptr;
    const Json* fixed = nullptr;
    const Json* relative = nullptr;
    const Json* overrides = nullptr;
    for (const auto& [key, value] : c.items()) {
      if (key == "inputs") {
        inputs = &value;
      } else if (key == "fixed") {
        fixed = &value;
      } else if (key == "relative") {
        relative = &value;
      } else if (key == "overrides") {
        overrides = &value;
      } else {
        throw CaseError("unknown key \"" + key + "\" (a case has inputs, fixed, relative and overrides)");
      }
    }
    if (!inputs) throw CaseError("inputs: missing (at least Einddatum, the end of the pay period)");
    ExpectObject(*inputs, "inputs");
    bool has_end_date = false;
    for (const auto& item : inputs->items()) has_end_date = has_end_date || SameIgnoringCase(item.key(), "Einddatum");
    if (!has_end_date) throw CaseError("inputs.Einddatum: missing (the end of the pay period, \"YYYY-MM-DD\")");

    IDispatch* k = r_.kalvor_.Get();
    SetKalvorProperties(*inputs, "inputs");
    if (fixed) AddFixed(*fixed);
    if (relative) AddRelative(*relative);
    Call(k, m_.PercentagesBerekenen, {}, "PercentagesBerekenen");
    if (overrides) {
      ExpectObject(*overrides, "overrides");
      SetKalvorProperties(*overrides, "overrides");
    }
    const Variant done = Call(k, m_.ExecuteLB, {}, "ExecuteLB");
    if (!done.ToBool()) throw CaseError("ExecuteLB: the calculation failed (see boxes)");
    return Result();
  }

 private:
  static void ExpectObject(const Json& value, const std::string& where) {
    if (!value.is_object()) throw CaseError(where + ": expected an object {member: value, ...}");
  }
  static void ExpectArray(const Json& value, const std::string& where) {
    if (!value.is_array()) throw CaseError(where + ": expected an array");
  }

  Variant Call(IDispatch* object, MemberName& method, std::initializer_list<Variant> args, const std::string& where) {
    try {
      return kalvor_client::Call(object, method, args);
    } catch (const CallFailed& e) {
      throw CaseError(where + ": " + e.what());
    }
  }

  ComPtr<IDispatch> CallForObject(IDispatch* object, MemberName& method, std::initializer_list<Variant> args,
                                  const std::string& where) {
    try {
      return ObjectOf(kalvor_client::Call(object, method, args), method.name);
    } catch (const CallFailed& e) {
      throw CaseError(where + ": " + e.what());
    }
  }

  // Puts one property; returns its index in the interface's list.
  int Put(IDispatch* object, CaseRunner::Ids& ids, const std::string& name, const Json& value,
          const std::string& where) {
    const InterfaceProperties& list = *ids.properties;
    const int index = list.Find(name);
    const std::string place = where + "." + name;
    if (index < 0) throw CaseError(place + ": " + std::string(list.interface_name) + " has no property " + name);
    const Property& p = list.properties[static_cast<std::size_t>(index)];
    if (!p.writable) throw CaseError(place + ": " + std::string(p.name) + " can only be read");
    const Variant v = ToVariant(value, p.type, place);
    try {
      PutProperty(object, ids.Of(object, index), v.get());
    } catch (const CallFailed& e) {
      throw CaseError(place + ": " + e.what());
    }
    return index;
  }

  void SetKalvorProperties(const Json& values, const std::string& where) {
    for (const auto& [name, value] : values.items()) {
      const int index = Put(r_.kalvor_.Get(), r_.kalvor_ids_, name, value, where);
      r_.written_[static_cast<std::size_t>(index)] = true;
    }
  }

  // The object numbers the components it adds on from the last one it
  // gave, also across ClearData; each case numbers its own from 1 in the
  // order they are added (fixed, then relative), as on a new object, so that
  // its bases can point at them.
  void Number(IDispatch* component, CaseRunner::Ids& ids, const std::string& where) {
    try {
      PutProperty(component, ids.Of(component, ids.properties->Find("Id")), Variant(++numbered_).get());
    } catch (const CallFailed& e) {
      throw CaseError(where + ".Id: " + e.what());
    }
  }

  void AddFixed(const Json& list) {
    ExpectArray(list, "fixed");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = "fixed[" + std::to_string(i) + "]";
      ExpectObject(list[i], where);
      ComPtr<IDispatch> component = CallForObject(r_.kalvor_.Get(), m_.AddVasteComponent, {}, where);
      Number(component.Get(), r_.vast_ids_, where);
      for (const auto& [name, value] : list[i].items()) Put(component.Get(), r_.vast_ids_, name, value, where);
      fixed_.push_back(std::move(component));
    }
  }

  void AddRelative(const Json& list) {
    ExpectArray(list, "relative");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = "relative[" + std::to_string(i) + "]";
      ExpectObject(list[i], where);
      ComPtr<IDispatch> component = CallForObject(r_.kalvor_.Get(), m_.AddRelatieveComponent, {}, where);
      Number(component.Get(), r_.relatief_ids_, where);
      for (const auto& [name, value] : list[i].items()) {
        if (SameIgnoringCase(name, "bases")) {
          AddBases(component.Get(), value, where + ".bases");
        } else {
          Put(component.Get(), r_.relatief_ids_, name, value, where);
        }
      }
      relative_.push_back(std::move(component));
    }
  }

  void AddBases(IDispatch* component, const Json& bases, const std::string& where) {
    ExpectArray(bases, where);
    for (std::size_t j = 0; j < bases.size(); ++j) {
      const std::string place = where + "[" + std::to_string(j) + "]";
      const Json& base = bases[j];
      ExpectObject(base, place);
      // The kind of base: the SVW wage, the Zvw wage, a nominal amount, or
      // a plain entry whose properties say what it points at.
      const Json* kind_value = nullptr;
      std::string kind;
      for (const auto& [name, value] : base.items()) {
        for (const char* k : {"svw", "zvw", "nominaal"}) {
          if (!SameIgnoringCase(name, k)) continue;
          if (kind_value) throw CaseError(place + ": give one of svw, zvw and nominaal");
          kind_value = &value;
          kind = k;
        }
      }
      ComPtr<IDispatch> entry;
      if (kind == "svw" || kind == "zvw") {
        if (!(kind_value->is_boolean() && kind_value->get<bool>())) {
          throw CaseError(place + "." + kind + ": expected true, got " + Shown(*kind_value));
        }
        entry = CallForObject(component, kind == "svw" ? m_.AddLoonSvwGrondslag : m_.AddLoonZvwGrondslag, {}, place);
      } else if (kind == "nominaal") {
        const Variant amount = ToVariant(*kind_value, ValueType::Double, place + ".nominaal");
        entry = CallForObject(component, m_.AddNominaleGrondslag, {amount}, place);
      } else {
        entry = CallForObject(component, m_.AddGrondslag, {}, place);
      }
      for (const auto& [name, value] : base.items()) {
        if (kind_value && &value == kind_value) continue;
        Put(entry.Get(), r_.relatief_ids_, name, value, place);
      }
    }
  }

  void WriteProperties(JsonWriter& out, IDispatch* object, CaseRunner::Ids& ids, const std::string& where) {
    const InterfaceProperties& list = *ids.properties;
    out.BeginObject();
    for (std::size_t i = 0; i < list.properties.size(); ++i) {
      const Property& p = list.properties[i];
      try {
        // Scalars need no clearing; only a text is handed over and freed.
        VARIANT raw;
        VariantInit(&raw);
        Invoke(object, ids.Of(object, static_cast<int>(i)), DISPATCH_PROPERTYGET, nullptr, 0, &raw);
        const Variant value = raw.vt == VT_BSTR || raw.vt == VT_DISPATCH ? Variant::Adopt(raw) : Variant();
        out.PlainKey(p.name);
        WriteValue(out, value.type() == VT_EMPTY ? raw : value.get(), p.type);
      } catch (const std::exception& e) {
        throw CaseError(where + "." + std::string(p.name) + ": " + e.what());
      }
    }
    out.EndObject();
  }

  std::string Result() {
    IDispatch* k = r_.kalvor_.Get();
    JsonWriter out;
    out.Reserve(16384);
    out.BeginObject();
    out.Key("ok");
    out.Boolean(true);
    out.Key("results");
    WriteProperties(out, k, r_.kalvor_ids_, "results");

    out.Key("messages");
    out.BeginArray();
    const int count = GetProperty(k, r_.kalvor_ids_.Of(k, KalvorProperties().Find("MeldingCount"))).ToInt();
    const DISPID item = Resolve(k, m_.MeldingItem);
    for (int i = 0; i < count; ++i) {
      Variant index(static_cast<int32_t>(i));
      Variant line;
      try {
        Invoke(k, item, DISPATCH_PROPERTYGET, &index.get(), 1, line.Put());
      } catch (const CallFailed& e) {
        throw CaseError("MeldingItem(" + std::to_string(i) + "): " + e.what());
      }
      out.String(line.ToText());
    }
    out.EndArray();

    out.Key("fixed");
    out.BeginArray();
    for (std::size_t i = 0; i < fixed_.size(); ++i) {
      WriteProperties(out, fixed_[i].Get(), r_.vast_ids_, "fixed[" + std::to_string(i) + "]");
    }
    out.EndArray();
    out.Key("relative");
    out.BeginArray();
    for (std::size_t i = 0; i < relative_.size(); ++i) {
      WriteProperties(out, relative_[i].Get(), r_.relatief_ids_, "relative[" + std::to_string(i) + "]");
    }
    out.EndArray();
    WriteBoxes(out, r_.boxes_);
    out.EndObject();
    return out.Take();
  }

 public:
  static void WriteBoxes(JsonWriter& out, const std::vector<std::string>& boxes) {
    out.Key("boxes");
    out.BeginArray();
    for (const std::string& text : boxes) out.String(text);
    out.EndArray();
  }

 private:
  CaseRunner& r_;
  CaseRunner::Methods& m_;
  std::vector<ComPtr<IDispatch>> fixed_;
  std::vector<ComPtr<IDispatch>> relative_;
  int32_t numbered_ = 0;
};

CaseRunner::Ids::Ids(const InterfaceProperties& p)
    : properties(&p), ids(p.properties.size(), DISPID_UNKNOWN) {}

DISPID CaseRunner::Ids::Of(IDispatch* object, int index) {
  DISPID& id = ids[static_cast<std::size_t>(index)];
  if (id == DISPID_UNKNOWN) {
    MemberName name{properties->properties[static_cast<std::size_t>(index)].name};
    id = Resolve(object, name);
  }
  return id;
}

CaseRunner::CaseRunner(std::string_view prog_id) : methods_(std::make_unique<Methods>()) {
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
  const int end_date = KalvorProperties().Find("Einddatum");
  for (std::size_t i = 0; i < written_.size(); ++i) {
    if (written_[i] && static_cast<int>(i) != end_date) {
      PutProperty(k, kalvor_ids_.Of(k, static_cast<int>(i)), initial_[i].get());
    }
    written_[i] = false;
  }
}

std::string CaseRunner::Calculate(std::string_view case_json) {
  Json parsed;
  try {
    parsed = Json::parse(case_json);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, ..." without its tag.
    std::string text = e.what();
    if (const auto end = text.find("] "); text.starts_with("[json.exception") && end != std::string::npos) {
      text.erase(0, end + 2);
    }
    throw CaseError("invalid JSON: " + text);
  }
  CaseBuilder builder(*this);
  return builder.Run(parsed);
}

CaseResult CaseRunner::Run(std::string_view case_json) {
  boxes_.clear();
  try {
    Reset();
    return {true, Calculate(case_json)};
  } catch (const std::exception& e) {
    JsonWriter out;
    out.BeginObject();
    out.Key("ok");
    out.Boolean(false);
    out.Key("error");
    out.String(e.what());
    CaseBuilder::WriteBoxes(out, boxes_);
    out.EndObject();
    return {false, out.Take()};
  }
}

}  // namespace kalvor_client

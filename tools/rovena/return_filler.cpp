#include "tools/rovena/return_filler.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/automation/client.h"
#include "platform/automation/variant.h"

namespace tavinor::rovena::cli {
namespace {

using automation::Variant;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw InputError((path.empty() ? std::string("the return") : path) + ": " + what);
}

// A value and whether it has a fraction (then it is checked after the put:
// a member of whole numbers would otherwise round it silently).
struct Converted {
  Variant value;
  bool fractional = false;
};

Converted ToVariant(const JsonValue& json, const std::string& path) {
  switch (json.kind) {
    case JsonValue::Kind::Boolean: return {Variant(json.boolean)};
    case JsonValue::Kind::String: {
      return {Variant(std::string_view(json.text)), HasDecimalFraction(json.text)};
    }
    case JsonValue::Kind::Number: {
      int64_t raw = 0;
      try {
        raw = DecimalToTenThousandths(json.text);
      } catch (const std::invalid_argument& e) {
        Fail(path, json.text + " " + e.what());
      }
      const int64_t whole = raw / Currency::kScale;
      if (raw % Currency::kScale == 0 && whole >= std::numeric_limits<int32_t>::min() &&
          whole <= std::numeric_limits<int32_t>::max()) {
        return {Variant(static_cast<int32_t>(whole))};
      }
      return {Variant(Currency::FromRaw(raw)), raw % Currency::kScale != 0};
    }
    default: Fail(path, std::string("expected a value, not ") + KindName(json.kind));
  }
}

// Stores each member of the object on the object, skipping the names in
// `lists` (handled by the caller).
void PutMembers(IDispatch* object, const JsonValue& json, const std::string& path,
                std::initializer_list<std::string_view> lists) {
  if (json.kind != JsonValue::Kind::Object) Fail(path, std::string("expected an object, not ") + KindName(json.kind));
  for (size_t i = 0; i < json.members.size(); ++i) {
    const auto& [name, value] = json.members[i];
    const std::string member_path = path.empty() ? name : path + "." + name;
    for (size_t j = 0; j < i; ++j) {
      if (SameName(json.members[j].first, name)) Fail(member_path, "given twice");
    }
    if (std::any_of(lists.begin(), lists.end(), [&](std::string_view l) { return SameName(l, name); })) continue;
    if (value.kind == JsonValue::Kind::Null) continue;
    const Converted converted = ToVariant(value, member_path);
    try {
      automation::Put(object, name, converted.value);
      if (converted.fractional &&
          automation::Get(object, name).ToCurrency() != converted.value.ToCurrency()) {
        Fail(member_path, "takes whole numbers, not " + converted.value.ToText());
      }
    } catch (const automation::Error& e) {
      if (e.status() == DISP_E_UNKNOWNNAME) Fail(member_path, "no such member");
      if (e.status() == DISP_E_MEMBERNOTFOUND) Fail(member_path, "is not a property that can be set");
      Fail(member_path, e.what());
    }
  }
}

// The list named `name` in the object; an empty list when absent.
const std::vector<JsonValue>& ListOf(const JsonValue& object, std::string_view name, const std::string& path) {
  static const std::vector<JsonValue> kNone;
  for (const auto& [key, value] : object.members) {
    if (!SameName(key, name)) continue;
    if (value.kind == JsonValue::Kind::Null) return kNone;
    if (value.kind != JsonValue::Kind::Array) {
      Fail(path.empty() ? key : path + "." + key, std::string("expected a list, not ") + KindName(value.kind));
    }
    return value.items;
  }
  return kNone;
}

IDispatch* Added(const Variant& result, const std::string& path) {
  IDispatch* object = result.ToDispatch();
  if (!object) Fail(path, "the server gave no object");
  return object;
}

}  // namespace

void FillReturn(IDispatch* aangifte, const JsonValue& document) {
  PutMembers(aangifte, document, "", {"collectieven", "werknemers"});

  const std::vector<JsonValue>& collectieven = ListOf(document, "collectieven", "");
  for (size_t i = 0; i < collectieven.size(); ++i) {
    const std::string path = "collectieven[" + std::to_string(i) + "]";
    const Variant collectief = automation::Call(aangifte, "AddCollectief");
    PutMembers(Added(collectief, path), collectieven[i], path, {});
  }

  const std::vector<JsonValue>& werknemers = ListOf(document, "werknemers", "");
  for (size_t i = 0; i < werknemers.size(); ++i) {
    const std::string path = "werknemers[" + std::to_string(i) + "]";
    const Variant werknemer = automation::Call(aangifte, "AddWerknemer");
    PutMembers(Added(werknemer, path), werknemers[i], path, {"nominatieven"});
    const std::vector<JsonValue>& nominatieven = ListOf(werknemers[i], "nominatieven", path);
    for (size_t j = 0; j < nominatieven.size(); ++j) {
      const std::string period_path = path + ".nominatieven[" + std::to_string(j) + "]";
      const Variant nominatief = automation::Call(werknemer.ToDispatch(), "AddNominatief");
      PutMembers(Added(nominatief, period_path), nominatieven[j], period_path, {});
    }
  }
}

}  // namespace tavinor::rovena::cli

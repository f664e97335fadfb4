/*
 * Implements the coercions behind Variant and the C functions VariantInit, VariantClear,
 * VariantCopy and VariantChangeType. Convert is the one path: it follows a by-reference VARIANT,
 * copies when the types already match, and otherwise dispatches to one To* helper per target type.
 * Each helper returns a Result with an HRESULT and the value. Convert writes its output only after
 * the helper succeeds. Variant's To* members turn a failing status into an Error through ChangedTo
 * and Throw, while the C functions return the status.
 */
#include "platform/automation/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "platform/automation/error_info.h"
#include "platform/automation/text.h"
#include "platform/values/automation_date.h"
#include "platform/values/text.h"

namespace tavinor::automation {
namespace {

// The range of DATE values that stand for a calendar day (years 100-9999).
constexpr double kMinDate = -657434.0;
// Checks read date >= kMinDate && date < kMaxDate, so kMaxDate itself is out and a NaN fails too.
constexpr double kMaxDate = 2958466.0;

// A conversion result: the status, and the value when it succeeded.
template <class T>
struct Result {
  HRESULT status = S_OK;
  T value{};
};
template <class T>
Result<T> Fail(HRESULT status) {
  return Result<T>{status, T{}};
}

// Ties to even regardless of the floating-point rounding mode.
double RoundHalfEven(double value) {
  double whole = std::floor(value);
  const double fraction = value - whole;
  // 2.5 stays 2 and 3.5 becomes 4. For -2.5, floor gives -3, whose odd parity moves it up to -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return whole;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A number in the classic locale ("12", "-1.5", "1e3"); nothing otherwise.
std::optional<double> ParseNumber(std::string_view text) {
  text = Trim(text);
  // std::from_chars rejects a leading '+', so it is dropped first: "+1e3" parses to 1000.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // All of the text must be read: "12abc" is not a number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A decimal text as exact ten-thousandths, further digits rounded half to
// even: "1234.56785" → 12345678.
Result<int64_t> ParseCurrency(std::string_view text) {
  Currency amount;
  // TooLarge maps to overflow; NotANumber breaks out to a type mismatch.
  switch (ParseDecimalText(Trim(text), amount)) {
    case DecimalTextError::None: return {S_OK, amount.raw()};
    case DecimalTextError::TooLarge: return Fail<int64_t>(DISP_E_OVERFLOW);
    case DecimalTextError::NotANumber: break;
  }
  return Fail<int64_t>(DISP_E_TYPEMISMATCH);
}

// "YYYY-MM-DD", optionally followed by " HH:MM:SS" or "THH:MM:SS".
Result<double> ParseDate(std::string_view text) {
  text = Trim(text);
  // ParseIsoDate reports bad text with std::invalid_argument, which is caught below and becomes a
  // type mismatch.
  try {
    if (text.size() == 10) return {S_OK, ParseIsoDate(std::string(text))};
    // Nineteen characters with separators at positions 10, 13 and 16, as in "2012-01-31T08:05:09".
    // Other lengths, such as a time without seconds, fail.
    if (text.size() == 19 && (text[10] == ' ' || text[10] == 'T') && text[13] == ':' && text[16] == ':') {
      const Date day = ParseIsoDate(std::string(text.substr(0, 10)));
      int parts[3] = {0, 0, 0};  // hour, minute, second
      const int limits[3] = {23, 59, 59};
      for (size_t k = 0; k < 3; ++k) {
        const char* begin = text.data() + 11 + 3 * k;
        // Each field must be exactly two digits in range: "8:" stops after one character and "-1"
        // falls below zero, so both are a mismatch.
        const auto [end, error] = std::from_chars(begin, begin + 2, parts[k]);
        if (error != std::errc() || end != begin + 2 || parts[k] < 0 || parts[k] > limits[k]) {
          return Fail<double>(DISP_E_TYPEMISMATCH);
        }
      }
      const int h = parts[0], m = parts[1], s = parts[2];
      const CalendarDate c = DecodeDate(day);
      return {S_OK, EncodeDateTime(c.year, c.month, c.day, h, m, s)};
    }
  } catch (const std::invalid_argument&) {
  }
  return Fail<double>(DISP_E_TYPEMISMATCH);
}

std::string FormatDouble(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string FormatCurrency(int64_t raw) {
  std::string text = Currency::FromRaw(raw).ToString();  // "-12.3400"
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

Result<std::string> FormatDate(double date) {
  if (!(date >= kMinDate && date < kMaxDate)) return Fail<std::string>(DISP_E_OVERFLOW);
  std::string text = FormatIsoDate(date);
  // Before the epoch the time of day counts away from zero.
  const double fraction = std::fabs(date - std::trunc(date));
  const long seconds = std::lround(fraction * 86400.0);
  // Midnight, and a fraction that rounds up to a full 86400 seconds, add no time to the text.
  if (seconds > 0 && seconds < 86400) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    text += buffer;
  }
  return {S_OK, text};
}

const VARIANT& Dereferenced(const VARIANT& value) {
  // Follows chains of by-reference VARIANTs. A null pointer stops the walk and returns the
  // reference itself, which the To* helpers treat as a type mismatch.
  if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal) return Dereferenced(*value.pvarVal);
  return value;
}

Result<double> ToDoubleValue(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return {S_OK, 0.0};
    case VT_I4: return {S_OK, static_cast<double>(v.lVal)};
    case VT_R8: return {S_OK, v.dblVal};
    case VT_DATE: return {S_OK, v.date};
    case VT_BOOL: return {S_OK, v.boolVal ? -1.0 : 0.0};
    case VT_CY: return {S_OK, static_cast<double>(v.cyVal.int64) / 10000.0};
    case VT_BSTR: {
      const std::optional<double> n = ParseNumber(ToUtf8(v.bstrVal));
      if (!n) return Fail<double>(DISP_E_TYPEMISMATCH);
      return {S_OK, *n};
    }
    default: return Fail<double>(DISP_E_TYPEMISMATCH);
  }
}

Result<int32_t> ToInt32(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4: return {S_OK, v.lVal};
    case VT_BOOL: return {S_OK, v.boolVal ? -1 : 0};
    case VT_CY: {
      // Ten-thousandths to whole units, ties to even, without a double.
      int64_t whole = v.cyVal.int64 / 10000;
      int64_t rest = v.cyVal.int64 % 10000;
      if (rest < 0) rest += 10000, whole -= 1;
      // Example: -25000 (-2.5) gives whole -2 and rest -5000, which become whole -3 and rest 5000;
      // the tie with an odd whole rounds up to -2. 25000 has rest 5000 and an even whole of 2, so
      // it stays 2.
      if (rest > 5000 || (rest == 5000 && whole % 2 != 0)) whole += 1;
      if (whole < INT32_MIN || whole > INT32_MAX) return Fail<int32_t>(DISP_E_OVERFLOW);
      return {S_OK, static_cast<int32_t>(whole)};
    }
    default: {
      const Result<double> d = ToDoubleValue(v);
      if (FAILED(d.status)) return Fail<int32_t>(d.status);
      // std::from_chars accepts "inf" and "nan", so text as well as R8 can bring a non-finite
      // value here.
      if (!std::isfinite(d.value)) return Fail<int32_t>(DISP_E_OVERFLOW);
      const double rounded = RoundHalfEven(d.value);
      // The range is checked on the double because casting an out-of-range double to int32_t is
      // undefined.
      if (rounded < -2147483648.0 || rounded > 2147483647.0) return Fail<int32_t>(DISP_E_OVERFLOW);
      return {S_OK, static_cast<int32_t>(rounded)};
    }
  }
}

Result<VARIANT_BOOL> ToBool(const VARIANT& v) {
  if (v.vt == VT_BSTR) {
    const std::string text(Trim(ToUtf8(v.bstrVal)));
    // Matched ignoring ASCII case and surrounding blanks. Other text, such as "2", goes on to the
    // number parse below, and "yes" ends as a type mismatch.
    if (EqualsIgnoringAsciiCase(text, "true")) return {S_OK, VARIANT_TRUE};
    if (EqualsIgnoringAsciiCase(text, "false")) return {S_OK, VARIANT_FALSE};
  }
  if (v.vt == VT_CY) return {S_OK, v.cyVal.int64 != 0 ? VARIANT_TRUE : VARIANT_FALSE};
  const Result<double> d = ToDoubleValue(v);
  if (FAILED(d.status)) return Fail<VARIANT_BOOL>(d.status);
  return {S_OK, d.value != 0.0 ? VARIANT_TRUE : VARIANT_FALSE};
}

Result<double> ToDateValue(const VARIANT& v) {
  // Text must be an ISO date, never a number. Other types go through the double, so EMPTY is 0.0
  // and true is -1.0.
  Result<double> d = v.vt == VT_BSTR ? ParseDate(ToUtf8(v.bstrVal)) : ToDoubleValue(v);
  if (SUCCEEDED(d.status) && !(d.value >= kMinDate && d.value < kMaxDate)) return Fail<double>(DISP_E_OVERFLOW);
  return d;
}

Result<int64_t> ToCurrencyValue(const VARIANT& v) {
  switch (v.vt) {
    case VT_CY: return {S_OK, v.cyVal.int64};
    case VT_I4: return {S_OK, static_cast<int64_t>(v.lVal) * 10000};
    case VT_BOOL: return {S_OK, v.boolVal ? -10000 : 0};
    case VT_BSTR: return ParseCurrency(ToUtf8(v.bstrVal));
    default: {
      const Result<double> d = ToDoubleValue(v);
      if (FAILED(d.status)) return Fail<int64_t>(d.status);
      try {
        // R8 1.5 becomes 15000. The std::range_error that FromDouble throws for amounts it cannot
        // hold becomes DISP_E_OVERFLOW.
        return {S_OK, Currency::FromDouble(d.value).raw()};
      } catch (const std::range_error&) {
        return Fail<int64_t>(DISP_E_OVERFLOW);
      }
    }
  }
}

Result<std::string> ToText(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return {S_OK, std::string()};
    case VT_BSTR: return {S_OK, ToUtf8(v.bstrVal)};
    case VT_I4: return {S_OK, std::to_string(v.lVal)};
    case VT_R8: return {S_OK, FormatDouble(v.dblVal)};
    case VT_BOOL: return {S_OK, v.boolVal ? "True" : "False"};
    case VT_CY: return {S_OK, FormatCurrency(v.cyVal.int64)};
    case VT_DATE: return FormatDate(v.date);
    default: return Fail<std::string>(DISP_E_TYPEMISMATCH);
  }
}

// Converts into a fresh VARIANT; out is untouched on failure.
HRESULT Convert(const VARIANT& source, VARTYPE type, VARIANT& out) {
  const VARIANT& v = Dereferenced(source);
  if (v.vt == type) return VariantCopy(&out, &v);
  if (type == VT_EMPTY) return VariantClear(&out);
  // NULL and ERROR convert only to themselves or to EMPTY, both handled above.
  if (v.vt == VT_NULL || v.vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) {
    if (type != VT_DISPATCH && type != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    void* other = nullptr;
    // On success, QueryInterface adds the reference the new value owns. A null object gives a null
    // pointer of the requested type.
    if (v.punkVal &&
        FAILED(v.punkVal->QueryInterface(type == VT_DISPATCH ? IDispatch::iid : IUnknown::iid, &other))) {
      return DISP_E_TYPEMISMATCH;
    }
    // Cleared only now, so a failed query leaves out as it was.
    VariantClear(&out);
    out.vt = type;
    out.punkVal = static_cast<IUnknown*>(other);
    return S_OK;
  }
  switch (type) {
    case VT_I4: {
      const Result<int32_t> r = ToInt32(v);
      if (FAILED(r.status)) return r.status;
      VariantClear(&out);
      out.vt = VT_I4, out.lVal = r.value;
      return S_OK;
    }
    case VT_R8: {
      const Result<double> r = ToDoubleValue(v);
      if (FAILED(r.status)) return r.status;
      VariantClear(&out);
      out.vt = VT_R8, out.dblVal = r.value;
      return S_OK;
    }
    case VT_BOOL: {
      const Result<VARIANT_BOOL> r = ToBool(v);
      if (FAILED(r.status)) return r.status;
      VariantClear(&out);
      out.vt = VT_BOOL, out.boolVal = r.value;
      return S_OK;
    }
    case VT_DATE: {
      const Result<double> r = ToDateValue(v);
      if (FAILED(r.status)) return r.status;
      VariantClear(&out);
      out.vt = VT_DATE, out.date = r.value;
      return S_OK;
    }
    case VT_CY: {
      const Result<int64_t> r = ToCurrencyValue(v);
      if (FAILED(r.status)) return r.status;
      VariantClear(&out);
      out.vt = VT_CY, out.cyVal.int64 = r.value;
      return S_OK;
    }
    case VT_BSTR: {
      const Result<std::string> r = ToText(v);
      if (FAILED(r.status)) return r.status;
      // A null result, after any exception while allocating, maps to E_OUTOFMEMORY.
      BSTR text = automation_bstr_from_utf8(r.value.c_str());
      if (!text) return E_OUTOFMEMORY;
      VariantClear(&out);
      out.vt = VT_BSTR, out.bstrVal = text;
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

[[noreturn]] void Throw(HRESULT status, const VARIANT& v, VARTYPE type) {
  char text[96];
  // The message names the cause and the numeric VARTYPE codes of source and target. ChangedTo
  // passes its own value, so a by-reference code shows as such.
  std::snprintf(text, sizeof text, "%s (converting type %u to type %u)",
                status == DISP_E_OVERFLOW ? "Overflow" : "Type mismatch", v.vt, type);
  throw Error(status, text);
}

}  // namespace

Variant::Variant(std::string_view utf8) : Variant() {
  // If AllocBstr throws, the delegated constructor has already finished, so the destructor runs
  // and clears an EMPTY value. vt is set only after the BSTR exists.
  value_.bstrVal = AllocBstr(utf8);
  value_.vt = VT_BSTR;
}

Variant::Variant(IDispatch* object) : Variant() {
  value_.vt = VT_DISPATCH;
  value_.pdispVal = object;
  if (object) object->AddRef();
}

Variant::Variant(const VARIANT& value) : Variant() {
  const HRESULT status = VariantCopy(&value_, &value);
  // value_ is still EMPTY when the copy fails, so the destructor that runs frees nothing.
  if (FAILED(status)) throw Error(status, DescribeStatus(status));
}

Variant Variant::Adopt(VARIANT& value) {
  Variant v;
  // A bitwise takeover; zeroing the source keeps its owner from freeing the same BSTR or
  // reference.
  v.value_ = value;
  VariantInit(&value);
  return v;
}

Variant& Variant::operator=(const Variant& other) {
  // The copy is built first, so a failed copy throws and leaves *this unchanged.
  if (this != &other) *this = Variant(other);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    VariantClear(&value_);
    value_ = other.value_;
    VariantInit(&other.value_);
  }
  return *this;
}

Variant Variant::ChangedTo(VARTYPE type) const {
  Variant out;
  const HRESULT status = Convert(value_, type, out.value_);
  if (FAILED(status)) Throw(status, value_, type);
  return out;
}

// Each reads one field of a converted temporary that its destructor then clears. ToText goes
// through a BSTR, so CY 15000 gives "1.5".
int32_t Variant::ToInt() const { return ChangedTo(VT_I4).value_.lVal; }
double Variant::ToDouble() const { return ChangedTo(VT_R8).value_.dblVal; }
bool Variant::ToBool() const { return ChangedTo(VT_BOOL).value_.boolVal != 0; }
DATE Variant::ToDate() const { return ChangedTo(VT_DATE).value_.date; }
Currency Variant::ToCurrency() const { return Currency::FromRaw(ChangedTo(VT_CY).value_.cyVal.int64); }
std::string Variant::ToText() const { return ToUtf8(ChangedTo(VT_BSTR).value_.bstrVal); }

IDispatch* Variant::ToDispatch() const {
  // No coercion: VT_UNKNOWN and every other type throw, and the pointer comes back without a
  // reference added.
  const VARIANT& v = Dereferenced(value_);
  if (v.vt == VT_EMPTY) return nullptr;
  if (v.vt == VT_DISPATCH) return v.pdispVal;
  Throw(DISP_E_TYPEMISMATCH, v, VT_DISPATCH);
}

}  // namespace tavinor::automation

extern "C" {

void VariantInit(VARIANT* value) {
  // Every field becomes zero, which the rest of this file treats as EMPTY.
  if (value) std::memset(value, 0, sizeof *value);
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_POINTER;
  switch (value->vt) {
    case VT_BSTR: SysFreeString(value->bstrVal); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (value->punkVal) value->punkVal->Release();
      break;
    case VT_EMPTY: case VT_NULL: case VT_I4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_ERROR: case VT_BOOL:
      break;
    default:
      // By-reference values are reset without freeing what they point to. An unknown type returns
      // DISP_E_BADVARTYPE and leaves the value as it was.
      if (!(value->vt & VT_BYREF)) return DISP_E_BADVARTYPE;
  }
  VariantInit(value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_POINTER;
  if (target == source) return S_OK;
  // The source is copied first, and the target is cleared only after a new BSTR is allocated, so a
  // failed allocation leaves the target intact.
  VARIANT copy = *source;
  if (source->vt == VT_BSTR && source->bstrVal) {
    copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal) {
    source->punkVal->AddRef();
  }
  VariantClear(target);
  *target = copy;
  return S_OK;
}

// The flags are ignored. Converting into a local first means a failure leaves target untouched,
// and target may be the same VARIANT as source.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, uint16_t /*flags*/, VARTYPE type) {
  if (!target || !source) return E_POINTER;
  VARIANT converted;
  VariantInit(&converted);
  const HRESULT status = tavinor::automation::Convert(*source, type, converted);
  if (FAILED(status)) return status;
  VariantClear(target);
  *target = converted;
  return S_OK;
}

HRESULT automation_variant_set_utf8(VARIANT* value, const char* text) {
  if (!value) return E_POINTER;
  BSTR b = automation_bstr_from_utf8(text);
  if (!b) return E_OUTOFMEMORY;
  VariantClear(value);
  value->vt = VT_BSTR;
  value->bstrVal = b;
  return S_OK;
}

char* automation_variant_to_utf8(const VARIANT* value) {
  if (!value) return nullptr;
  VARIANT text;
  VariantInit(&text);
  // Any type that converts to text works. The result is malloc'd, null on failure, and released
  // with automation_free.
  if (FAILED(VariantChangeType(&text, value, 0, VT_BSTR))) return nullptr;
  char* out = automation_bstr_to_utf8(text.bstrVal);
  VariantClear(&text);
  return out;
}

}  // extern "C"

#pragma once
// VARIANT in C++: an owning wrapper, and the bridges to the platform's
// Currency and Date.
//
// The coercions (VariantChangeType) follow what a scripting client expects:
// "12" → 12, 1.5 → CY 15000, non-zero → true, "2012-01-31" → that DATE,
// "True"/"False" → BOOL. Numbers convert to whole numbers by rounding half
// to even. Text is read and written in the classic locale. A value that
// does not convert is DISP_E_TYPEMISMATCH, one out of range DISP_E_OVERFLOW,
// never a silent 0.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/automation.h"
#include "platform/automation/interfaces.h"
#include "platform/values/currency.h"

namespace tavinor::automation {

inline CY ToCy(Currency value) { return CY{value.raw()}; }
inline Currency FromCy(CY value) { return Currency::FromRaw(value.int64); }

// Marks a double that is meant as a DATE.
struct DateValue {
  DATE value;
};

// Owns one VARIANT.
class AUTOMATION_API Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(int32_t v) : Variant() { value_.vt = VT_I4, value_.lVal = v; }
  Variant(double v) : Variant() { value_.vt = VT_R8, value_.dblVal = v; }
  Variant(bool v) : Variant() { value_.vt = VT_BOOL, value_.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
  Variant(Currency v) : Variant() { value_.vt = VT_CY, value_.cyVal = ToCy(v); }
  Variant(DateValue v) : Variant() { value_.vt = VT_DATE, value_.date = v.value; }
  Variant(std::string_view utf8);
  Variant(const char* utf8) : Variant(std::string_view(utf8)) {}
  // Adds a reference of its own (a null pointer gives a null VT_DISPATCH).
  Variant(IDispatch* object);
  // Copies the value (a new BSTR, another reference).
  explicit Variant(const VARIANT& value);
  // Takes over a value the caller owns; the source is left EMPTY.
  static Variant Adopt(VARIANT& value);

  Variant(const Variant& other) : Variant(other.value_) {}
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { VariantClear(&value_); }

  VARTYPE type() const { return value_.vt; }
  const VARIANT& get() const { return value_; }
  // Clears the value and hands out the slot, for out parameters.
  VARIANT* Put() {
    VariantClear(&value_);
    return &value_;
  }

  // The value coerced to the type; throw Error (DISP_E_TYPEMISMATCH or
  // DISP_E_OVERFLOW) when it does not convert.
  int32_t ToInt() const;
  double ToDouble() const;
  bool ToBool() const;
  DATE ToDate() const;
  Currency ToCurrency() const;
  std::string ToText() const;
  // The object held (no reference added); null when EMPTY or a null object;
  // throws Error for any other type.
  IDispatch* ToDispatch() const;
  // A copy coerced to the type; throws Error when it does not convert.
  Variant ChangedTo(VARTYPE type) const;

 private:
  VARIANT value_;
};

}  // namespace tavinor::automation

#pragma once
// The interfaces of the sample server: what a C++ client includes for early
// binding through the virtual table. Rows are in function-table order.

#include "platform/automation/interfaces.h"

namespace sample {

inline constexpr GUID kLibraryId = tavinor::automation::GuidLiteral("{8F4707B2-93C4-4ECC-83E6-BBA40B0DE2F8}");
inline constexpr GUID kLedgerClassId = tavinor::automation::GuidLiteral("{AA0CB131-7EFD-496F-8BAD-BB9B73880799}");
inline constexpr GUID kEntryClassId = tavinor::automation::GuidLiteral("{623D20B4-0495-43E4-94C4-87E54CBAF6B4}");

}  // namespace sample

struct IEntry;

// A ledger: properties of every automation type, child objects, a getter
// with an index, a member that fails and one whose dispid is out of order.
struct ILedger : IDispatch {
  AUTOMATION_INTERFACE("{48FD01D7-EC06-4636-B025-E5EAEBEAB457}")
  virtual HRESULT get_Name(BSTR* value) = 0;
  virtual HRESULT put_Name(BSTR value) = 0;
  virtual HRESULT get_Period(int32_t* value) = 0;
  virtual HRESULT put_Period(int32_t value) = 0;
  virtual HRESULT get_Rate(double* value) = 0;  // percent; held as a fraction
  virtual HRESULT put_Rate(double value) = 0;
  virtual HRESULT get_Closed(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Closed(VARIANT_BOOL value) = 0;
  virtual HRESULT get_StartDate(DATE* value) = 0;
  virtual HRESULT put_StartDate(DATE value) = 0;
  virtual HRESULT get_Balance(CY* value) = 0;
  virtual HRESULT put_Balance(CY value) = 0;
  virtual HRESULT AddEntry(BSTR text, CY amount, IEntry** entry) = 0;
  virtual HRESULT Entry(int32_t index, IEntry** entry) = 0;  // fails outside 0 .. Count-1
  virtual HRESULT get_EntryText(int32_t index, BSTR* value) = 0;
  virtual HRESULT Find(BSTR text, IEntry** entry) = 0;  // no object when none has the text
  virtual HRESULT Fail(BSTR message) = 0;               // always fails with the message
  virtual HRESULT get_Version(int32_t* value) = 0;
  virtual HRESULT Clear() = 0;
};

// The ledger's second interface.
struct ITotals : IDispatch {
  AUTOMATION_INTERFACE("{4C0CCFB3-4A42-4972-B6AB-6ADF3138B0F2}")
  virtual HRESULT get_Count(int32_t* value) = 0;
  virtual HRESULT get_Total(CY* value) = 0;
};

// One entry of a ledger; also creatable on its own.
struct IEntry : IDispatch {
  AUTOMATION_INTERFACE("{D3384704-FBA5-4391-8923-1E4C10D6BB6C}")
  virtual HRESULT get_Text(BSTR* value) = 0;
  virtual HRESULT put_Text(BSTR value) = 0;
  virtual HRESULT get_Amount(CY* value) = 0;
  virtual HRESULT put_Amount(CY value) = 0;
};

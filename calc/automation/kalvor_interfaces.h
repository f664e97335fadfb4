#pragma once
// The automation interfaces of Kalvor: what a C++ client includes to call
// the library early bound, through the virtual table. The members are
// described once, in calc/automation/interfaces/*.def; this header expands
// them into the abstract interfaces in function-table order. Every function
// returns a status and hands its result back through its last parameter
// (get_X / put_X for a property, the get first).
//
// Percentages are in percent, Booleans -1 / 0, dates automation dates.

#include "platform/automation/interfaces.h"

namespace kalvor {

inline constexpr GUID kLibraryId = tavinor::automation::GuidLiteral("{7EF2F8C3-A4DC-11D4-A432-0040F68C0547}");
inline constexpr GUID kKalvorClassId =
    tavinor::automation::GuidLiteral("{7EF2F8C7-A4DC-11D4-A432-0040F68C0547}");
inline constexpr GUID kRelatiefComponentClassId =
    tavinor::automation::GuidLiteral("{7EF2F8E1-A4DC-11D4-A432-0040F68C0547}");
inline constexpr GUID kRelatiefComponentenClassId =
    tavinor::automation::GuidLiteral("{7EF2F8E5-A4DC-11D4-A432-0040F68C0547}");
inline constexpr GUID kVastComponentClassId =
    tavinor::automation::GuidLiteral("{7EF2F8ED-A4DC-11D4-A432-0040F68C0547}");
inline constexpr GUID kVasteComponentenClassId =
    tavinor::automation::GuidLiteral("{7EF2F8F1-A4DC-11D4-A432-0040F68C0547}");

// The value of IKalvor.Versie.
inline constexpr int32_t kVersie = 201201;

}  // namespace kalvor

struct IVastComponent;
struct IVasteComponenten;
struct IRelatiefComponent;
struct IRelatiefComponenten;

// The C++ type of each value type a description names.
#define KALVOR_TYPE_Int int32_t
#define KALVOR_TYPE_Double double
#define KALVOR_TYPE_Bool VARIANT_BOOL
#define KALVOR_TYPE_Date DATE
#define KALVOR_TYPE_Text BSTR

#define KALVOR_DECLARE_PUT_RW(Name, Type) virtual HRESULT put_##Name(KALVOR_TYPE_##Type value) = 0;
#define KALVOR_DECLARE_PUT_RO(Name, Type)

#define KALVOR_INTERFACE(Name, guid, help_text) \
  struct Name : IDispatch {               \
    AUTOMATION_INTERFACE(guid)
#define KALVOR_END_INTERFACE(Name) };
#define KALVOR_METHOD(Name, dispid, parameters, names) virtual HRESULT Name parameters = 0;
#define KALVOR_INDEXED_GET(Name, dispid, parameters, names) virtual HRESULT get_##Name parameters = 0;
#define KALVOR_PROPERTY(Name, dispid, Type, Access, Binding, Target) \
  virtual HRESULT get_##Name(KALVOR_TYPE_##Type* value) = 0;         \
  KALVOR_DECLARE_PUT_##Access(Name, Type)
#include "calc/automation/interfaces/all.def"

#undef KALVOR_DECLARE_PUT_RW
#undef KALVOR_DECLARE_PUT_RO

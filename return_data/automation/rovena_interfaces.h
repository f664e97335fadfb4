#pragma once
// Rovena's automation interfaces: what a C++ client includes to fill a wage
// tax return through the virtual table. Every interface is dual; its
// functions stand in function-table order (a property's get before its put).
// The members come from the description files in return_data/records:
// nominatief.def, collectief.def, werknemer.def and aangifte.def.
// The member tables that give the names and dispids are in
// member_tables.cpp.

#include "platform/automation/interfaces.h"

namespace tavinor::rovena {

inline constexpr GUID kRovenaLibraryId =
    automation::GuidLiteral("{FE045DB3-2042-44E2-95A0-5A86FEBEAD97}");
inline constexpr GUID kRovenaXtdClassId =
    automation::GuidLiteral("{E8F981D3-EAB8-4C2C-A00E-EE64EE887D6A}");
inline constexpr GUID kLAWerknemerClassId =
    automation::GuidLiteral("{9A0907B7-468C-469C-8816-A9C1AA4D4418}");
inline constexpr GUID kLACollectiefClassId =
    automation::GuidLiteral("{C9F9C157-1154-42DD-892C-8F6F405032F8}");
inline constexpr GUID kLANominatiefClassId =
    automation::GuidLiteral("{DA0B0DFC-A3A2-49E7-B238-2A290CF2ACF9}");

}  // namespace tavinor::rovena

// The automation type of each kind of field in a description file
// (return_data/records/*.def).
#define ROVENA_AUTOMATION_TYPE_Integer int32_t
#define ROVENA_AUTOMATION_TYPE_Cardinal int32_t
#define ROVENA_AUTOMATION_TYPE_Boolean VARIANT_BOOL
#define ROVENA_AUTOMATION_TYPE_Char BSTR
#define ROVENA_AUTOMATION_TYPE_Currency CY
#define ROVENA_AUTOMATION_TYPE_Date DATE
#define ROVENA_AUTOMATION_TYPE_Text BSTR
#define ROVENA_AUTOMATION_TYPE_Digits int32_t

// A property's two functions, get before put.
#define ROVENA_INTERFACE_PROPERTY(member, kind)                             \
  virtual HRESULT get_##member(ROVENA_AUTOMATION_TYPE_##kind* value) = 0;  \
  virtual HRESULT put_##member(ROVENA_AUTOMATION_TYPE_##kind value) = 0;

// One employee in one period; amounts are Currency.
struct ILANominatief : IDispatch {
  AUTOMATION_INTERFACE("{6B2A49D2-4DFA-4543-9041-921A81FB5B43}")
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_INTERFACE_PROPERTY(member, kind)
#include "return_data/records/nominatief.def"
#undef ROVENA_NOMINATIEF
};

// The employer's totals for one period, in whole euros.
struct ILACollectief : IDispatch {
  AUTOMATION_INTERFACE("{CD931AA4-561F-48D5-B481-4C47BC242B17}")
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_INTERFACE_PROPERTY(member, kind)
#include "return_data/records/collectief.def"
#undef ROVENA_COLLECTIEF
};

// The forms of werknemer.def and aangifte.def as abstract interfaces.
#define ROVENA_DECLARE_PUT_RW(member, kind) \
  virtual HRESULT put_##member(ROVENA_AUTOMATION_TYPE_##kind value) = 0;
#define ROVENA_DECLARE_PUT_RO(member, kind)
#define ROVENA_DECLARE_PUT_Logged ROVENA_DECLARE_PUT_RW
#define ROVENA_DECLARE_PUT_CustomGet ROVENA_DECLARE_PUT_RW
#define ROVENA_DECLARE_PUT_Indexed(n) ROVENA_DECLARE_PUT_RW
#define ROVENA_DECLARE_PUT_IndexedCustomPut(n) ROVENA_DECLARE_PUT_RW
#define ROVENA_INTERFACE(Name, guid, help_text) \
  struct Name : IDispatch {                     \
    AUTOMATION_INTERFACE(guid)
#define ROVENA_END_INTERFACE(Name) };
#define ROVENA_METHOD(member, dispid, parameters, names) virtual HRESULT member parameters = 0;
#define ROVENA_PROPERTY(member, dispid, kind, access)                     \
  virtual HRESULT get_##member(ROVENA_AUTOMATION_TYPE_##kind* value) = 0; \
  ROVENA_DECLARE_PUT_##access(member, kind)
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) ROVENA_PROPERTY(member, dispid, kind, access)
#define ROVENA_DESCRIPTION_KEEP
// One employee.
#include "return_data/records/werknemer.def"
// The return and its object's second interface.
#include "return_data/records/aangifte.def"
#undef ROVENA_DESCRIPTION_KEEP
#include "return_data/records/description_end.inc"
#undef ROVENA_DECLARE_PUT_RW
#undef ROVENA_DECLARE_PUT_RO
#undef ROVENA_DECLARE_PUT_Logged
#undef ROVENA_DECLARE_PUT_CustomGet
#undef ROVENA_DECLARE_PUT_Indexed
#undef ROVENA_DECLARE_PUT_IndexedCustomPut

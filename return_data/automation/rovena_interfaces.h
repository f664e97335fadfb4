#pragma once
// Rovena's automation interfaces: what a C++ client includes to fill a wage
// tax return through the virtual table. Every interface is dual; its
// functions stand in function-table order (a property's get before its put).
// The members of ILANominatief and ILACollectief come from
// return_data/records/nominatief.def and collectief.def.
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
#define ROVENA_AUTOMATION_TYPE_Currency CY
#define ROVENA_AUTOMATION_TYPE_Date DATE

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

// One employee; AddNominatief adds the data of one period.
struct ILAWerknemer : IDispatch {
  AUTOMATION_INTERFACE("{A6F56860-756B-4BFA-A6D8-7D3BBDDF26B1}")
  virtual HRESULT get_CAO(int32_t* value) = 0;
  virtual HRESULT put_CAO(int32_t value) = 0;
  virtual HRESULT get_CdAard(int32_t* value) = 0;
  virtual HRESULT put_CdAard(int32_t value) = 0;
  virtual HRESULT get_CDBepTd(BSTR* value) = 0;
  virtual HRESULT put_CDBepTd(BSTR value) = 0;
  virtual HRESULT get_CdIncInkVerm(BSTR* value) = 0;
  virtual HRESULT put_CdIncInkVerm(BSTR value) = 0;
  virtual HRESULT get_CdZvw(BSTR* value) = 0;
  virtual HRESULT put_CdZvw(BSTR value) = 0;
  virtual HRESULT get_DatAanv(DATE* value) = 0;
  virtual HRESULT put_DatAanv(DATE value) = 0;
  virtual HRESULT get_GebDat(DATE* value) = 0;
  virtual HRESULT put_GebDat(DATE value) = 0;
  virtual HRESULT get_Gesl(int32_t* value) = 0;
  virtual HRESULT put_Gesl(int32_t value) = 0;
  virtual HRESULT get_HuisNr(int32_t* value) = 0;
  virtual HRESULT put_HuisNr(int32_t value) = 0;
  virtual HRESULT get_HuisNrToev(BSTR* value) = 0;
  virtual HRESULT put_HuisNrToev(BSTR value) = 0;
  virtual HRESULT get_IndLhKort(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndLhKort(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndRglmArb(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndRglmArb(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndSA03(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndSA03(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndSA43(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndSA43(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndVakBn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndVakBn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndWAO(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndWAO(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndWW(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndWW(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndZw(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndZw(VARIANT_BOOL value) = 0;
  virtual HRESULT get_LandCD(BSTR* value) = 0;
  virtual HRESULT put_LandCD(BSTR value) = 0;
  virtual HRESULT get_LbTab(BSTR* value) = 0;
  virtual HRESULT put_LbTab(BSTR value) = 0;
  virtual HRESULT get_Nat(int32_t* value) = 0;
  virtual HRESULT put_Nat(int32_t value) = 0;
  virtual HRESULT get_PC(BSTR* value) = 0;
  virtual HRESULT put_PC(BSTR value) = 0;
  virtual HRESULT get_Regio(BSTR* value) = 0;
  virtual HRESULT put_Regio(BSTR value) = 0;
  virtual HRESULT get_SignNm(BSTR* value) = 0;
  virtual HRESULT put_SignNm(BSTR value) = 0;
  virtual HRESULT get_sofinr(BSTR* value) = 0;
  virtual HRESULT put_sofinr(BSTR value) = 0;
  virtual HRESULT get_SrtIV(int32_t* value) = 0;
  virtual HRESULT put_SrtIV(int32_t value) = 0;
  virtual HRESULT get_Str(BSTR* value) = 0;
  virtual HRESULT put_Str(BSTR value) = 0;
  virtual HRESULT get_Voorl(BSTR* value) = 0;
  virtual HRESULT put_Voorl(BSTR value) = 0;
  virtual HRESULT get_Voorv(BSTR* value) = 0;
  virtual HRESULT put_Voorv(BSTR value) = 0;
  virtual HRESULT get_Woonpl(BSTR* value) = 0;
  virtual HRESULT put_Woonpl(BSTR value) = 0;
  virtual HRESULT AddNominatief(ILANominatief** value) = 0;
  virtual HRESULT get_CdInvlVpl(BSTR* value) = 0;
  virtual HRESULT put_CdInvlVpl(BSTR value) = 0;
  virtual HRESULT get_PersNr(BSTR* value) = 0;
  virtual HRESULT put_PersNr(BSTR value) = 0;
  virtual HRESULT get_Uitdienst(DATE* value) = 0;
  virtual HRESULT put_Uitdienst(DATE value) = 0;
  virtual HRESULT get_Sect(int32_t* value) = 0;
  virtual HRESULT put_Sect(int32_t value) = 0;
  virtual HRESULT get_RisGrp(int32_t* value) = 0;
  virtual HRESULT put_RisGrp(int32_t value) = 0;
  virtual HRESULT get_CdRdnGnBijt(int32_t* value) = 0;
  virtual HRESULT put_CdRdnGnBijt(int32_t value) = 0;
  virtual HRESULT get_FsIndFZ(int32_t* value) = 0;
  virtual HRESULT put_FsIndFZ(int32_t value) = 0;
  virtual HRESULT get_NumIV(int32_t* value) = 0;
  virtual HRESULT put_NumIV(int32_t value) = 0;
  virtual HRESULT get_IndPkAgh(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndPkAgh(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndPkNwArbvOudWn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndPkNwArbvOudWn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndPkInDnstOudWn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndPkInDnstOudWn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndPma(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndPma(VARIANT_BOOL value) = 0;
  virtual HRESULT get_IndWgldOudRegl(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IndWgldOudRegl(VARIANT_BOOL value) = 0;
};

// The return of one payroll tax number for one period. Reading Xml builds
// the message and stores it with the return.
struct IRovenaXtd : IDispatch {
  AUTOMATION_INTERFACE("{8B88A485-0454-40E8-AFBA-E468E748E60B}")
  virtual HRESULT get_NmIp(BSTR* value) = 0;
  virtual HRESULT put_NmIp(BSTR value) = 0;
  virtual HRESULT get_LhNr(BSTR* value) = 0;
  virtual HRESULT put_LhNr(BSTR value) = 0;
  virtual HRESULT AddCollectief(ILACollectief** value) = 0;
  virtual HRESULT AddWerknemer(ILAWerknemer** value) = 0;
  virtual HRESULT get_Contactpersoon(BSTR* value) = 0;
  virtual HRESULT put_Contactpersoon(BSTR value) = 0;
  virtual HRESULT get_Telefoonnummer(BSTR* value) = 0;
  virtual HRESULT put_Telefoonnummer(BSTR value) = 0;
  virtual HRESULT get_Xml(BSTR* value) = 0;
  virtual HRESULT get_PeriodeID(int32_t* value) = 0;
  virtual HRESULT put_PeriodeID(int32_t value) = 0;
  virtual HRESULT ClearDB() = 0;
  virtual HRESULT get_BerichtID(int32_t* value) = 0;
  virtual HRESULT BerichtIsVerzonden(int32_t id, VARIANT_BOOL* value) = 0;
  virtual HRESULT get_VolgNr(int32_t* value) = 0;
  virtual HRESULT ClearPeriode(int32_t PeriodeID, BSTR Lhnummer) = 0;
  virtual HRESULT get_TotaalGeneraal(int32_t* value) = 0;
  virtual HRESULT put_TotaalGeneraal(int32_t value) = 0;
  virtual HRESULT get_Correcties(BSTR* value) = 0;
  virtual HRESULT put_Correcties(BSTR value) = 0;
};

// A second interface of RovenaXtd, for a client that must deliver the
// message before the return may be kept (the rovena command line writes it
// to its output first). With HoldSave true, reading Xml saves the return in
// a transaction that stays open: CommitHeldSave keeps it, DiscardHeldSave or
// releasing the object undoes it, and BerichtID then reads its earlier value
// again. The payroll program's interface above is unchanged.
struct IRovenaSaveControl : IDispatch {
  AUTOMATION_INTERFACE("{80058E2D-1A2D-4EA8-BD1F-03665D4672D2}")
  virtual HRESULT get_HoldSave(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_HoldSave(VARIANT_BOOL value) = 0;
  virtual HRESULT CommitHeldSave() = 0;
  virtual HRESULT DiscardHeldSave() = 0;
};

/*
 * Declares the automation contract of the Kalvor library: the library, class and interface ids,
 * the version number, and the interfaces a client calls. IKalvor is the entry point. Its
 * properties carry the calculation inputs, its get-only members carry results, ExecuteLB runs the
 * calculation, and its Add members create wage components and return them. RelComp and VastComp
 * return the collections that hold those components, and a relative component can in turn expose a
 * collection of its own base entries through Grondslagen. Clients call these interfaces through
 * the virtual table, so the declaration order in each struct is the binary contract: moving or
 * inserting a member shifts every slot after it.
 */
#pragma once
// The automation interfaces of Kalvor: what a C++ client includes to call
// the library early bound, through the virtual table. Each interface lists
// its functions in function-table order; every function returns a status
// and hands its result back through its last parameter (get_X / put_X for a
// property, the get first).
//
// Percentages are in percent, Booleans -1 / 0, dates automation dates.

#include "platform/automation/interfaces.h"

namespace kalvor {

// The library id. KalvorLibrary registers the type library under this value as version 1.0.
inline constexpr GUID kLibraryId = tavinor::automation::GuidLiteral("{7EF2F8C3-A4DC-11D4-A432-0040F68C0547}");
// The class id a client creates. KalvorClass registers the Kalvor object under it, and it is the
// only class here that clients are meant to create directly.
inline constexpr GUID kKalvorClassId =
    tavinor::automation::GuidLiteral("{7EF2F8C7-A4DC-11D4-A432-0040F68C0547}");
// Class ids of the objects IKalvor hands out. A client reaches these components and collections
// through RelComp, VastComp and the Add members, not by creating these classes itself.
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

// Forward declarations, needed because IKalvor returns pointers to these interfaces before their
// definitions further down.
struct IVastComponent;
struct IVasteComponenten;
struct IRelatiefComponent;
struct IRelatiefComponenten;

// The calculation object: inputs, results, components and the calculation.
struct IKalvor : IDispatch {
  // The interface id, which differs from kKalvorClassId: the class id names what is created, and
  // this one names the contract the object answers to.
  AUTOMATION_INTERFACE("{7EF2F8C5-A4DC-11D4-A432-0040F68C0547}")
  virtual HRESULT RelComp(IRelatiefComponenten** value) = 0;
  // The same for the fixed components: one collection, returned on every call.
  virtual HRESULT VastComp(IVasteComponenten** value) = 0;
  virtual HRESULT get_Tijdvak(int32_t* value) = 0;
  virtual HRESULT put_Tijdvak(int32_t value) = 0;
  virtual HRESULT get_Tabelkleur(int32_t* value) = 0;
  virtual HRESULT put_Tabelkleur(int32_t value) = 0;
  // Setting the end date goes through a setter of the calculation object rather than a plain
  // field, so the put can raise and the stored date can differ from the one written.
  virtual HRESULT get_Einddatum(DATE* value) = 0;
  virtual HRESULT put_Einddatum(DATE value) = 0;
  virtual HRESULT get_Geboortedatum(DATE* value) = 0;
  virtual HRESULT put_Geboortedatum(DATE value) = 0;
  virtual HRESULT get_Tariefgroep(int32_t* value) = 0;
  virtual HRESULT put_Tariefgroep(int32_t value) = 0;
  virtual HRESULT get_Jaarloon(double* value) = 0;
  virtual HRESULT put_Jaarloon(double value) = 0;
  // Runs the calculation and sets the out value to -1 or 0 from the calculation object's own
  // result. Initialise the out value before the call to tell a run that raised apart from one that
  // returned false.
  virtual HRESULT ExecuteLB(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_Herleiding(int32_t* value) = 0;
  virtual HRESULT put_Herleiding(int32_t value) = 0;
  virtual HRESULT get_DagenSvw(double* value) = 0;
  virtual HRESULT put_DagenSvw(double value) = 0;
  // Kept for compatibility: reads 0 and ignores writes. OhtNormaal, OhtByz, PctOhtByz, CumulOht,
  // EhWinstdeling, CumulPremieSpaar, CumulPremieSpaarWg and EhSpaarPremie behave the same, where
  // they have a put.
  virtual HRESULT get_OhtType(int32_t* value) = 0;
  virtual HRESULT put_OhtType(int32_t value) = 0;
  virtual HRESULT get_AfLaagJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfLaagJn(VARIANT_BOOL value) = 0;
  // Also kept for compatibility, but a read does not write the out value at all, so the caller
  // sees whatever it passed in. AfDoorWaarde, AfDoorgrens, AfKinderEb and the three AfOuder
  // members behave the same.
  virtual HRESULT get_AfDoorJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfDoorJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AfWerkJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfWerkJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AfSchoolJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfSchoolJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_UrenPwk(double* value) = 0;
  virtual HRESULT put_UrenPwk(double value) = 0;
  // Appends a fixed component to the calculation and returns it. The returned component is also
  // the last item of the VastComp collection.
  virtual HRESULT AddVasteComponent(IVastComponent** value) = 0;
  // The relative counterpart: the returned component is the last item of the RelComp collection.
  virtual HRESULT AddRelatieveComponent(IRelatiefComponent** value) = 0;
  virtual HRESULT get_LoonSvw(double* value) = 0;
  // Returns the same number as LoonLbNormaal, and LoonOhtByz returns the same number as LoonLbByz.
  // The Oht amounts themselves read 0.
  virtual HRESULT get_LoonOhtNormaal(double* value) = 0;
  virtual HRESULT get_OhtNormaal(double* value) = 0;
  virtual HRESULT get_LoonOhtByz(double* value) = 0;
  virtual HRESULT get_LoonLbNormaal(double* value) = 0;
  virtual HRESULT get_LbNormaal(double* value) = 0;
  virtual HRESULT get_OhtByz(double* value) = 0;
  virtual HRESULT get_LoonLbByz(double* value) = 0;
  virtual HRESULT get_LbByz(double* value) = 0;
  virtual HRESULT get_AfLaagWaarde(double* value) = 0;
  virtual HRESULT get_AfDoorWaarde(double* value) = 0;
  virtual HRESULT get_AfWerkWaarde(double* value) = 0;
  virtual HRESULT get_AfSchoolWaarde(double* value) = 0;
  virtual HRESULT get_Nettoloon(double* value) = 0;
  virtual HRESULT get_WgLasten(double* value) = 0;
  // Like AddVasteComponent, but the four factors go to the calculation object when the component
  // is created. The result is again the last item of the collection.
  virtual HRESULT AddVasteComponentMetFactoren(double SvwFactor, double LbFactor, double NettoFactor,
                                               double WgLastenFactor, IVastComponent** value) = 0;
  virtual HRESULT AddRelatieveComponentMetFactoren(double SvwFactor, double LbFactor, double NettoFactor,
                                                   double WgLastenFactor, IRelatiefComponent** value) = 0;
  virtual HRESULT get_MinLoon23Maand(double* value) = 0;
  virtual HRESULT put_MinLoon23Maand(double value) = 0;
  virtual HRESULT get_AfKinderKosten(double* value) = 0;
  virtual HRESULT put_AfKinderKosten(double value) = 0;
  virtual HRESULT get_AfKinderEb(double* value) = 0;
  virtual HRESULT put_AfKinderEb(double value) = 0;
  // AfKinderKosten is a plain field, but AfKinderWaarde goes through a setter of the calculation
  // object. PctEhEnkel, PctEhBruto, PctLbByz and AfZeevaartWaarde are handled the same way.
  virtual HRESULT get_AfKinderWaarde(double* value) = 0;
  virtual HRESULT put_AfKinderWaarde(double value) = 0;
  virtual HRESULT get_AfOverig(double* value) = 0;
  virtual HRESULT put_AfOverig(double value) = 0;
  virtual HRESULT get_AfAfwijkendLoonLb(double* value) = 0;
  virtual HRESULT put_AfAfwijkendLoonLb(double value) = 0;
  // Runs guarded, so an exception inside ends up as the returned status rather than escaping to
  // the client.
  virtual HRESULT PercentagesBerekenen() = 0;
  virtual HRESULT get_PctEhEnkel(double* value) = 0;
  virtual HRESULT put_PctEhEnkel(double value) = 0;
  virtual HRESULT get_PctEhBruto(double* value) = 0;
  virtual HRESULT put_PctEhBruto(double value) = 0;
  virtual HRESULT get_PctOhtByz(double* value) = 0;
  virtual HRESULT put_PctOhtByz(double value) = 0;
  virtual HRESULT get_PctLbByz(double* value) = 0;
  virtual HRESULT put_PctLbByz(double value) = 0;
  virtual HRESULT get_Minimumloon(double* value) = 0;
  // Computed on each read and able to raise. On failure the status reports it and the out value is
  // 0.
  virtual HRESULT get_Brutoloon(double* value) = 0;
  // Held as Currency by the calculation object and converted to double on read.
  virtual HRESULT get_EhSpaarloon(double* value) = 0;
  virtual HRESULT get_EhWinstdeling(double* value) = 0;
  virtual HRESULT get_AfLaagGrens(double* value) = 0;
  virtual HRESULT get_AfDoorgrens(double* value) = 0;
  virtual HRESULT get_AfWerkGrens(double* value) = 0;
  virtual HRESULT get_AfSchoolGrens(double* value) = 0;
  // Takes an Id and Groep pair, the same pair that ItemId on the collections takes. Through this
  // interface the calculation object always receives -1 as a third argument.
  virtual HRESULT BepaalWaardeVanId(int32_t Id, int32_t Groep, double* value) = 0;
  virtual HRESULT get_MaxUrenPwk(double* value) = 0;
  virtual HRESULT put_MaxUrenPwk(double value) = 0;
  virtual HRESULT get_CumulOht(double* value) = 0;
  virtual HRESULT put_CumulOht(double value) = 0;
  virtual HRESULT get_ZfwJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_ZfwJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Tijdfactor(double* value) = 0;
  virtual HRESULT get_CumulSpaarWinst(double* value) = 0;
  virtual HRESULT put_CumulSpaarWinst(double value) = 0;
  virtual HRESULT get_CumulPremieSpaar(double* value) = 0;
  virtual HRESULT put_CumulPremieSpaar(double value) = 0;
  virtual HRESULT get_CumulPremieSpaarWg(double* value) = 0;
  virtual HRESULT put_CumulPremieSpaarWg(double value) = 0;
  // The number of messages in the calculation object's list. Valid indexes for MeldingItem run
  // from 0 to this count minus 1.
  virtual HRESULT get_MeldingCount(int32_t* value) = 0;
  // Index is 0-based. An index outside the list fails and leaves a null string. A string that is
  // returned belongs to the caller, as usual for an automation BSTR out value.
  virtual HRESULT get_MeldingItem(int32_t Index, BSTR* value) = 0;
  virtual HRESULT get_AfOuderJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfOuderJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AfOuderGrens(double* value) = 0;
  virtual HRESULT put_AfOuderGrens(double value) = 0;
  virtual HRESULT get_AfOuderWaarde(double* value) = 0;
  virtual HRESULT put_AfOuderWaarde(double value) = 0;
  virtual HRESULT get_AfWerk98Jn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfWerk98Jn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AfWerk50plus(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfWerk50plus(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AfSchool25GrensJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfSchool25GrensJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AnoniemJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AnoniemJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_LbPhPerc(double* value) = 0;
  virtual HRESULT put_LbPhPerc(double value) = 0;
  virtual HRESULT get_CumLoonLb(double* value) = 0;
  virtual HRESULT put_CumLoonLb(double value) = 0;
  virtual HRESULT get_CumLb(double* value) = 0;
  virtual HRESULT put_CumLb(double value) = 0;
  virtual HRESULT get_IsArtiest(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IsArtiest(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Vakantiebonnen(int32_t* value) = 0;
  virtual HRESULT put_Vakantiebonnen(int32_t value) = 0;
  virtual HRESULT get_Arbeidskorting(double* value) = 0;
  virtual HRESULT EhSpaarPremie(double* value) = 0;
  // Clears the data of the calculation object. Runs guarded because it can raise.
  virtual HRESULT ClearData() = 0;
  virtual HRESULT get_WajongKorting(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_WajongKorting(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AfSchoolKorting(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfSchoolKorting(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AfZeevaart(int32_t* value) = 0;
  virtual HRESULT put_AfZeevaart(int32_t value) = 0;
  virtual HRESULT get_AfZeevaartWaarde(double* value) = 0;
  virtual HRESULT put_AfZeevaartWaarde(double value) = 0;
  virtual HRESULT get_UrenGewerktIvmFranchises(double* value) = 0;
  virtual HRESULT put_UrenGewerktIvmFranchises(double value) = 0;
  virtual HRESULT get_AfKinderCumKosten(double* value) = 0;
  virtual HRESULT put_AfKinderCumKosten(double value) = 0;
  virtual HRESULT get_AfSchoolCombi(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfSchoolCombi(VARIANT_BOOL value) = 0;
  virtual HRESULT get_CumAk(double* value) = 0;
  virtual HRESULT put_CumAk(double value) = 0;
  virtual HRESULT get_LoonZvw(double* value) = 0;
  virtual HRESULT get_AfSchoolStage(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfSchoolStage(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Llvkorting(double* value) = 0;
  virtual HRESULT put_Llvkorting(double value) = 0;
  virtual HRESULT get_AfSchoolCombiStage(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfSchoolCombiStage(VARIANT_BOOL value) = 0;
  virtual HRESULT get_DagenWerk(double* value) = 0;
  virtual HRESULT put_DagenWerk(double value) = 0;
  // Reads what the calculation decided. Writing returns success and changes nothing.
  virtual HRESULT get_KleineBanenRegelingToegepast(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_KleineBanenRegelingToegepast(VARIANT_BOOL value) = 0;
  // A double on the interface, but stored with four decimals, so a value such as 1.23456 does not
  // read back exactly as written.
  virtual HRESULT get_Salarysplit(double* value) = 0;
  virtual HRESULT put_Salarysplit(double value) = 0;
  // Always the constant kVersie, independent of any calculation.
  virtual HRESULT get_Versie(int32_t* value) = 0;
};

// A fixed wage component of a calculation.
struct IVastComponent : IDispatch {
  // Interface id of a fixed component. The matching class id is kVastComponentClassId.
  AUTOMATION_INTERFACE("{7EF2F8EB-A4DC-11D4-A432-0040F68C0547}")
  virtual HRESULT get_Id(int32_t* value) = 0;
  virtual HRESULT put_Id(int32_t value) = 0;
  virtual HRESULT get_Groep(int32_t* value) = 0;
  virtual HRESULT put_Groep(int32_t value) = 0;
  virtual HRESULT get_waarde(double* value) = 0;
  virtual HRESULT put_waarde(double value) = 0;
  virtual HRESULT get_BNW(int32_t* value) = 0;
  virtual HRESULT put_BNW(int32_t value) = 0;
  virtual HRESULT get_AfwijkendBijzonderPct(double* value) = 0;
  virtual HRESULT put_AfwijkendBijzonderPct(double value) = 0;
  virtual HRESULT get_ByzCode(int32_t* value) = 0;
  virtual HRESULT put_ByzCode(int32_t value) = 0;
  virtual HRESULT get_EindheffingPct(double* value) = 0;
  virtual HRESULT put_EindheffingPct(double value) = 0;
  // The four factors can also be given at creation through AddVasteComponentMetFactoren.
  virtual HRESULT get_LoonSvwFactor(double* value) = 0;
  virtual HRESULT put_LoonSvwFactor(double value) = 0;
  virtual HRESULT get_LoonLbFactor(double* value) = 0;
  virtual HRESULT put_LoonLbFactor(double value) = 0;
  virtual HRESULT get_NettoloonFactor(double* value) = 0;
  virtual HRESULT put_NettoloonFactor(double value) = 0;
  virtual HRESULT get_WgLastenFactor(double* value) = 0;
  virtual HRESULT put_WgLastenFactor(double value) = 0;
  virtual HRESULT get_ReserveringJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_ReserveringJn(VARIANT_BOOL value) = 0;
  // From here to get_WgLastenWaarde the members are read-only results of the component.
  virtual HRESULT get_BrutoWaarde(double* value) = 0;
  virtual HRESULT get_Oht(double* value) = 0;
  virtual HRESULT get_Lb(double* value) = 0;
  virtual HRESULT get_LoonOht(double* value) = 0;
  virtual HRESULT get_LoonLb(double* value) = 0;
  virtual HRESULT get_Eindheffing(double* value) = 0;
  virtual HRESULT get_ToegepastBijzPct(double* value) = 0;
  virtual HRESULT get_LoonSvwWaarde(double* value) = 0;
  virtual HRESULT get_LoonLbWaarde(double* value) = 0;
  virtual HRESULT get_NettoloonWaarde(double* value) = 0;
  virtual HRESULT get_WgLastenWaarde(double* value) = 0;
  virtual HRESULT get_Naam(BSTR* value) = 0;
  virtual HRESULT put_Naam(BSTR value) = 0;
  virtual HRESULT get_ByzComponent(int32_t* value) = 0;
  virtual HRESULT put_ByzComponent(int32_t value) = 0;
  virtual HRESULT get_BuitenNettoBrutoHouden(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_BuitenNettoBrutoHouden(VARIANT_BOOL value) = 0;
  virtual HRESULT get_KleineBanenRegeling(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_KleineBanenRegeling(VARIANT_BOOL value) = 0;
};

// The fixed components of a calculation.
struct IVasteComponenten : IDispatch {
  AUTOMATION_INTERFACE("{7EF2F8EF-A4DC-11D4-A432-0040F68C0547}")
  virtual HRESULT Add(IVastComponent** value) = 0;  // no object: add through IKalvor
  // Item addresses a component by position, and ItemId addresses it by its Id and Groep pair.
  virtual HRESULT Item(int32_t Index, IVastComponent** value) = 0;
  virtual HRESULT ItemId(int32_t Id, int32_t Groep, IVastComponent** value) = 0;
  virtual HRESULT Delete(int32_t Index) = 0;  // does nothing
  virtual HRESULT Clear() = 0;
  virtual HRESULT get_Count(int32_t* value) = 0;
};

// A relative (percentage) wage component, or a base entry of one.
struct IRelatiefComponent : IDispatch {
  // Interface id of a relative component. The matching class id is kRelatiefComponentClassId.
  AUTOMATION_INTERFACE("{7EF2F8DF-A4DC-11D4-A432-0040F68C0547}")
  virtual HRESULT get_Id(int32_t* value) = 0;
  virtual HRESULT put_Id(int32_t value) = 0;
  virtual HRESULT get_Naam(BSTR* value) = 0;
  virtual HRESULT put_Naam(BSTR value) = 0;
  virtual HRESULT get_Percentage(double* value) = 0;
  virtual HRESULT put_Percentage(double value) = 0;
  virtual HRESULT get_Franchise(double* value) = 0;
  virtual HRESULT put_Franchise(double value) = 0;
  virtual HRESULT get_Min_Loon(double* value) = 0;
  virtual HRESULT put_Min_Loon(double value) = 0;
  virtual HRESULT get_Max_Loon(double* value) = 0;
  virtual HRESULT put_Max_Loon(double value) = 0;
  virtual HRESULT get_SalAfhFranchise(double* value) = 0;
  virtual HRESULT put_SalAfhFranchise(double value) = 0;
  // A second Id and Groep pair, next to the component's own Id and Groep.
  virtual HRESULT get_MinusPremieId(int32_t* value) = 0;
  virtual HRESULT put_MinusPremieId(int32_t value) = 0;
  virtual HRESULT get_MinusPremieGroep(int32_t* value) = 0;
  virtual HRESULT put_MinusPremieGroep(int32_t value) = 0;
  virtual HRESULT get_Groep(int32_t* value) = 0;
  virtual HRESULT put_Groep(int32_t value) = 0;
  virtual HRESULT get_Nominaal(double* value) = 0;
  virtual HRESULT put_Nominaal(double value) = 0;
  virtual HRESULT get_CumulatievePremie(double* value) = 0;
  virtual HRESULT put_CumulatievePremie(double value) = 0;
  virtual HRESULT get_DagbedragenJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_DagbedragenJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_WerkgeverJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_WerkgeverJn(VARIANT_BOOL value) = 0;
  virtual HRESULT get_LoonSvwFactor(double* value) = 0;
  virtual HRESULT put_LoonSvwFactor(double value) = 0;
  virtual HRESULT get_LoonLbFactor(double* value) = 0;
  virtual HRESULT put_LoonLbFactor(double value) = 0;
  virtual HRESULT get_NettoloonFactor(double* value) = 0;
  virtual HRESULT put_NettoloonFactor(double value) = 0;
  virtual HRESULT get_WgLastenFactor(double* value) = 0;
  virtual HRESULT put_WgLastenFactor(double value) = 0;
  virtual HRESULT get_ReserveringJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_ReserveringJn(VARIANT_BOOL value) = 0;
  // Premie, Premieloon and Grondslag are read-only results.
  virtual HRESULT get_Premie(double* value) = 0;
  virtual HRESULT get_Premieloon(double* value) = 0;
  virtual HRESULT get_Grondslag(double* value) = 0;
  // Returns a collection typed as IRelatiefComponenten, the same interface as the calculation's
  // own relative list.
  virtual HRESULT Grondslagen(IRelatiefComponenten** value) = 0;
  virtual HRESULT get_GrondslagJn(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_GrondslagJn(VARIANT_BOOL value) = 0;
  virtual HRESULT slnwWaarde(int32_t slnw, double* value) = 0;
  // Of the Add members here, AddGrondslagMetParams takes Id, Groep and Percentage in one call and
  // AddNominaleGrondslag takes a value. The others take only the out pointer, and each returns an
  // IRelatiefComponent.
  virtual HRESULT AddLoonSvwGrondslag(IRelatiefComponent** value) = 0;
  virtual HRESULT AddGrondslag(IRelatiefComponent** value) = 0;
  virtual HRESULT AddGrondslagMetParams(int32_t Id, int32_t Groep, double Percentage,
                                        IRelatiefComponent** value) = 0;
  // Sets Percentage, Franchise, Min_Loon and Max_Loon in one call, together with saf, in that
  // argument order.
  virtual HRESULT StelParametersIn(double Percentage, double Franchise, double Min_Loon, double Max_Loon,
                                   double saf) = 0;
  virtual HRESULT get_DeeltijdCorrectie(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_DeeltijdCorrectie(VARIANT_BOOL value) = 0;
  virtual HRESULT get_CumulatieveGrondslag(double* value) = 0;
  virtual HRESULT put_CumulatieveGrondslag(double value) = 0;
  virtual HRESULT get_CumulatievePeriode(double* value) = 0;
  virtual HRESULT put_CumulatievePeriode(double value) = 0;
  // Takes a maximum, a flag for whether to round it, and a further Id and Groep pair.
  virtual HRESULT AftoppenLoonLbWaarde(double MaxWaarde, VARIANT_BOOL MaxAfronden, int32_t MinusId,
                                       int32_t MinusGroep) = 0;
  virtual HRESULT get_LoonSvwWaarde(double* value) = 0;
  virtual HRESULT get_LoonLbWaarde(double* value) = 0;
  virtual HRESULT get_NettoloonWaarde(double* value) = 0;
  virtual HRESULT get_WgLastenWaarde(double* value) = 0;
  virtual HRESULT AddNominaleGrondslag(double waarde, IRelatiefComponent** value) = 0;
  virtual HRESULT Max_Loon_Samengesteld(IRelatiefComponenten** value) = 0;  // no object
  virtual HRESULT Samenstellen_AddLoonSvw(IRelatiefComponent** value) = 0;   // no object
  virtual HRESULT Samenstellen_Add(int32_t Id, int32_t Groep, double Percentage,
                                   IRelatiefComponent** value) = 0;          // no object
  virtual HRESULT get_IsZwAltis(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_IsZwAltis(VARIANT_BOOL value) = 0;
  virtual HRESULT get_NietVoor65Plus(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_NietVoor65Plus(VARIANT_BOOL value) = 0;
  virtual HRESULT get_ByzTarief(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_ByzTarief(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Lb(double* value) = 0;
  virtual HRESULT get_LoonLb(double* value) = 0;
  virtual HRESULT get_ToegepastBijzPct(double* value) = 0;
  virtual HRESULT get_BuitenNettoBruto(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_BuitenNettoBruto(VARIANT_BOOL value) = 0;
  virtual HRESULT get_GrondslagExclNominaal(double* value) = 0;
  virtual HRESULT get_UurFranchise(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_UurFranchise(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AfwUren(double* value) = 0;
  virtual HRESULT put_AfwUren(double value) = 0;
  virtual HRESULT get_ByzVoordeel(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_ByzVoordeel(VARIANT_BOOL value) = 0;
  virtual HRESULT get_EindheffingPct(double* value) = 0;
  virtual HRESULT put_EindheffingPct(double value) = 0;
  virtual HRESULT get_Eindheffing(double* value) = 0;
  virtual HRESULT get_AfrondenFranEnMax(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AfrondenFranEnMax(VARIANT_BOOL value) = 0;
  virtual HRESULT AddLoonZvwGrondslag(IRelatiefComponent** value) = 0;
  virtual HRESULT get_JaarVan261Dagen(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_JaarVan261Dagen(VARIANT_BOOL value) = 0;
  virtual HRESULT get_CumulatieveWerk(double* value) = 0;
  virtual HRESULT put_CumulatieveWerk(double value) = 0;
  virtual HRESULT get_KleineBanenRegeling(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_KleineBanenRegeling(VARIANT_BOOL value) = 0;
  virtual HRESULT get_CumulUren(double* value) = 0;
  virtual HRESULT put_CumulUren(double value) = 0;
};

// The relative components of a calculation, or the base list of one.
struct IRelatiefComponenten : IDispatch {
  AUTOMATION_INTERFACE("{7EF2F8E3-A4DC-11D4-A432-0040F68C0547}")
  virtual HRESULT Add(IRelatiefComponent** value) = 0;  // no object: add through IKalvor
  virtual HRESULT Item(int32_t Index, IRelatiefComponent** value) = 0;
  virtual HRESULT Delete(int32_t Index) = 0;  // does nothing
  virtual HRESULT Clear() = 0;
  // ItemId comes after Clear here, but right after Item in IVasteComponenten, so the two
  // collections do not share a slot layout and cannot be called through one another's table.
  virtual HRESULT ItemId(int32_t Id, int32_t Groep, IRelatiefComponent** value) = 0;
  virtual HRESULT get_Count(int32_t* value) = 0;
};

// The second interface of a relative-component collection.
struct IGrondslagComponenten : IDispatch {
  // Has no class id among the constants above. It is only reached on a relative-component
  // collection object.
  AUTOMATION_INTERFACE("{7EF2F8E7-A4DC-11D4-A432-0040F68C0547}")
  virtual HRESULT AddGrondslag(IRelatiefComponent** value) = 0;  // no object
};

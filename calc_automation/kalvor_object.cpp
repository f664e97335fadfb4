// TZORBLB2000, the automation object of class Kalvor: owns one calculation
// object and forwards its inputs, results, components and calculation
// methods, with the conversions of the interface (percentages in percent,
// Booleans -1 / 0, Salarysplit held as Currency). Members that can raise
// run in a guard; plain property reads and writes cannot fail.
#include <stdexcept>
#include <string>
#include <utility>

#include "calc_automation/kalvor_objects.h"
#include "platform/automation/text.h"

namespace tavinor::calc_automation {
namespace {

using namespace automation;

// Booleans leave as VARIANT_TRUE (-1) or VARIANT_FALSE (0). The puts take v != 0, so a client that
// writes 1 stores true and reads back -1.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Writes the result only through a non-null pointer. A null out pointer gives E_POINTER and
// nothing is touched.
template <class T>
HRESULT Set(T* out, T value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// For the members kept for compatibility: they read 0, or leave the out
// value as it was, and ignore writes.
template <class T>
HRESULT Zero(T* out) {
  // T{} gives 0.0, 0 or VARIANT_FALSE depending on the type of the out value.
  return Set(out, T{});
}
template <class T>
HRESULT Untouched(T* out) {
  // Still rejects a null pointer with E_POINTER, so these members fail exactly where a real getter
  // would.
  return out ? S_OK : E_POINTER;
}

// One server object per calculation object. It implements IKalvor through ServerObject, and every
// member reaches the calculation through Z().
class TZORBLB2000 final : public ServerObject<TZORBLB2000, IKalvor> {
 public:
  static constexpr const char* kProgId = "Kalvor.Kalvor";

  // The calculation object, then the fixed collection bound to it and the
  // relative collection bound to its relative list; RelComp and VastComp
  // hand out these two on every call.
  explicit TZORBLB2000(std::shared_ptr<calc::TZorbLb> zorb)
      : ZorbObj(std::move(zorb)),
        RelObjI(WrapRelatiefComponenten(std::shared_ptr<calc::TRelatiefComponenten>(ZorbObj, &ZorbObj->RCColl()))),
        VastObjI(WrapVasteComponenten(ZorbObj)) {}

  // Hands out the wrapper built in the constructor, so every call returns the same collection.
  // Object nulls *v first in case CopyTo raises.
  HRESULT RelComp(IRelatiefComponenten** v) override { return Object(v, [&] { RelObjI.CopyTo(v); }); }
  HRESULT VastComp(IVasteComponenten** v) override { return Object(v, [&] { VastObjI.CopyTo(v); }); }
  // Plain inputs map straight to public fields of the calculation object. Reading or writing one
  // only touches that field.
  HRESULT get_Tijdvak(int32_t* v) override { return Set(v, Z().Tijdvak); }
  HRESULT put_Tijdvak(int32_t v) override { return Put(Z().Tijdvak, v); }
  HRESULT get_Tabelkleur(int32_t* v) override { return Set(v, Z().Tabelkleur); }
  HRESULT put_Tabelkleur(int32_t v) override { return Put(Z().Tabelkleur, v); }
  HRESULT get_Einddatum(DATE* v) override { return Set(v, Z().Einddatum()); }
  HRESULT put_Einddatum(DATE v) override {
    // Dates outside 2003 … 2012 are brought into range with a message box.
    return Guard([&] { Z().SetEinddatum(v); });
  }
  HRESULT get_Geboortedatum(DATE* v) override { return Set(v, Z().GeboorteDatum); }
  HRESULT put_Geboortedatum(DATE v) override { return Put(Z().GeboorteDatum, v); }
  HRESULT get_Tariefgroep(int32_t* v) override { return Set(v, Z().Tariefgroep); }
  HRESULT put_Tariefgroep(int32_t v) override { return Put(Z().Tariefgroep, v); }
  HRESULT get_Jaarloon(double* v) override { return Set(v, Z().Jaarloon); }
  HRESULT put_Jaarloon(double v) override { return Put(Z().Jaarloon, v); }
  // The null check must come first, because the guarded lambda writes *v directly instead of going
  // through Set.
  HRESULT ExecuteLB(VARIANT_BOOL* v) override {
    // A run that fails shows its own question; what still escapes goes to
    // the crash reporter, and the call succeeds with the out value as it was.
    if (!v) return E_POINTER;
    // The tag kalvor labels the crash report. Bool turns the bool returned by BerekenLb into -1 or
    // 0.
    return GuardReportingCrash("kalvor", [&] { *v = Bool(Z().BerekenLb()); });
  }
  HRESULT get_Herleiding(int32_t* v) override { return Set(v, Z().Herleiding); }
  HRESULT put_Herleiding(int32_t v) override { return Put(Z().Herleiding, v); }
  HRESULT get_DagenSvw(double* v) override { return Set(v, Z().DagenSvw); }
  HRESULT put_DagenSvw(double v) override { return Put(Z().DagenSvw, v); }
  HRESULT get_OhtType(int32_t* v) override { return Zero(v); }
  HRESULT put_OhtType(int32_t) override { return S_OK; }
  HRESULT get_AfLaagJn(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfLaagJn)); }
  HRESULT put_AfLaagJn(VARIANT_BOOL v) override { return Put(Z().AfLaagJn, v != 0); }
  HRESULT get_AfDoorJn(VARIANT_BOOL* v) override { return Untouched(v); }
  HRESULT put_AfDoorJn(VARIANT_BOOL) override { return S_OK; }
  HRESULT get_AfWerkJn(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfWerkJn)); }
  HRESULT put_AfWerkJn(VARIANT_BOOL v) override { return Put(Z().AfWerkJn, v != 0); }
  HRESULT get_AfSchoolJn(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfSchoolJn)); }
  HRESULT put_AfSchoolJn(VARIANT_BOOL v) override { return Put(Z().AfSchoolJn, v != 0); }
  HRESULT get_UrenPwk(double* v) override { return Set(v, Z().UrenPwk); }
  HRESULT put_UrenPwk(double v) override { return Put(Z().UrenPwk, v); }
  // The add must come before LastFixed, which treats the last item of the fixed collection as the
  // new one. Detach passes the wrapper's reference on to the caller.
  HRESULT AddVasteComponent(IVastComponent** v) override {
    return Object(v, [&] {
      Z().AddVasteComponent();
      *v = WrapVastComponent(LastFixed()).Detach();
    });
  }
  // Same order for relative components, taken from RCColl.
  HRESULT AddRelatieveComponent(IRelatiefComponent** v) override {
    return Object(v, [&] {
      Z().AddRelatieveComponent();
      *v = WrapRelatiefComponent(LastRelative()).Detach();
    });
  }
  HRESULT get_LoonSvw(double* v) override { return Set(v, Z().LoonSvw()); }
  // Answers with the Lb wage, so LoonOhtNormaal and LoonLbNormaal return the same number.
  HRESULT get_LoonOhtNormaal(double* v) override { return Set(v, Z().LoonLbNormaal()); }
  HRESULT get_OhtNormaal(double* v) override { return Zero(v); }
  HRESULT get_LoonOhtByz(double* v) override { return Set(v, Z().LoonLbByz()); }
  HRESULT get_LoonLbNormaal(double* v) override { return Set(v, Z().LoonLbNormaal()); }
  HRESULT get_LbNormaal(double* v) override { return Set(v, Z().LbNormaal()); }
  HRESULT get_OhtByz(double* v) override { return Zero(v); }
  HRESULT get_LoonLbByz(double* v) override { return Set(v, Z().LoonLbByz()); }
  HRESULT get_LbByz(double* v) override { return Set(v, Z().LbByz()); }
  HRESULT get_AfLaagWaarde(double* v) override { return Set(v, Z().AfLaagWaarde()); }
  HRESULT get_AfDoorWaarde(double* v) override { return Untouched(v); }
  HRESULT get_AfWerkWaarde(double* v) override { return Set(v, Z().AfWerkWaarde()); }
  HRESULT get_AfSchoolWaarde(double* v) override { return Set(v, Z().AfSchoolWaarde()); }
  HRESULT get_Nettoloon(double* v) override { return Set(v, Z().Nettoloon()); }
  HRESULT get_WgLasten(double* v) override { return Set(v, Z().Wglasten()); }
  HRESULT AddVasteComponentMetFactoren(double SvwFactor, double LbFactor, double NettoFactor, double WgLastenFactor,
                                       IVastComponent** v) override {
    return Object(v, [&] {
      Z().AddVasteComponentMetFactoren(SvwFactor, LbFactor, NettoFactor, WgLastenFactor);
      *v = WrapVastComponent(LastFixed()).Detach();
    });
  }
  HRESULT AddRelatieveComponentMetFactoren(double SvwFactor, double LbFactor, double NettoFactor,
                                           double WgLastenFactor, IRelatiefComponent** v) override {
    return Object(v, [&] {
      Z().AddRelatieveComponentMetFactoren(SvwFactor, LbFactor, NettoFactor, WgLastenFactor);
      *v = WrapRelatiefComponent(LastRelative()).Detach();
    });
  }
  HRESULT get_MinLoon23Maand(double* v) override { return Set(v, Z().Min23Loon); }
  HRESULT put_MinLoon23Maand(double v) override { return Put(Z().Min23Loon, v); }
  // AfKinderKosten is stored in the field AfKinderTotaal.
  HRESULT get_AfKinderKosten(double* v) override { return Set(v, Z().AfKinderTotaal); }
  HRESULT put_AfKinderKosten(double v) override { return Put(Z().AfKinderTotaal, v); }
  HRESULT get_AfKinderEb(double* v) override { return Untouched(v); }
  HRESULT put_AfKinderEb(double) override { return S_OK; }
  HRESULT get_AfKinderWaarde(double* v) override { return Set(v, Z().AfKinderWaarde()); }
  HRESULT put_AfKinderWaarde(double v) override {
    Z().SetAfKinderWaarde(v);
    return S_OK;
  }
  HRESULT get_AfOverig(double* v) override { return Set(v, Z().AfOverig); }
  HRESULT put_AfOverig(double v) override { return Put(Z().AfOverig, v); }
  HRESULT get_AfAfwijkendLoonLb(double* v) override { return Set(v, Z().AfdrachtAfwijkendLoonLB); }
  HRESULT put_AfAfwijkendLoonLb(double v) override { return Put(Z().AfdrachtAfwijkendLoonLB, v); }
  // Guarded because the percentage calculation can raise. The plain gets of the percentages below
  // are not guarded.
  HRESULT PercentagesBerekenen() override { return Guard([&] { Z().PercentagesBerekenen(); }); }
  HRESULT get_PctEhEnkel(double* v) override { return Set(v, Z().EhEnkelPct()); }
  HRESULT put_PctEhEnkel(double v) override {
    Z().SetEhEnkelPct(v);
    return S_OK;
  }
  HRESULT get_PctEhBruto(double* v) override { return Set(v, Z().EhBrutoPct()); }
  HRESULT put_PctEhBruto(double v) override {
    Z().SetEhBrutoPct(v);
    return S_OK;
  }
  HRESULT get_PctOhtByz(double* v) override { return Zero(v); }
  HRESULT put_PctOhtByz(double) override { return S_OK; }
  HRESULT get_PctLbByz(double* v) override { return Set(v, Z().ByzLbPct()); }
  HRESULT put_PctLbByz(double v) override {
    Z().SetByzLbPct(v);
    return S_OK;
  }
  HRESULT get_Minimumloon(double* v) override { return Set(v, Z().Minimumloon()); }
  // Value resets *v to 0.0 before computing, so a Brutoloon that raises leaves 0 rather than the
  // caller's value.
  HRESULT get_Brutoloon(double* v) override { return Value(v, [&] { return Z().Brutoloon(); }); }
  HRESULT get_EhSpaarloon(double* v) override { return Value(v, [&] { return Z().EhSpaarloon().ToDouble(); }); }
  HRESULT get_EhWinstdeling(double* v) override { return Zero(v); }
  HRESULT get_AfLaagGrens(double* v) override { return Set(v, Z().AfLaagGrens()); }
  HRESULT get_AfDoorgrens(double* v) override { return Untouched(v); }
  HRESULT get_AfWerkGrens(double* v) override { return Set(v, Z().AfWerkGrens()); }
  HRESULT get_AfSchoolGrens(double* v) override { return Set(v, Z().AfSchoolGrens()); }
  HRESULT BepaalWaardeVanId(int32_t Id, int32_t Groep, double* v) override {
    // The -1 is passed as the third argument on every call from this interface.
    return Value(v, [&] { return Z().BepaalWaardeVanId(Id, Groep, -1); });
  }
  HRESULT get_MaxUrenPwk(double* v) override { return Set(v, Z().MaxUrenpwk); }
  HRESULT put_MaxUrenPwk(double v) override { return Put(Z().MaxUrenpwk, v); }
  HRESULT get_CumulOht(double* v) override { return Zero(v); }
  HRESULT put_CumulOht(double) override { return S_OK; }
  HRESULT get_ZfwJn(VARIANT_BOOL* v) override { return Set(v, Bool(Z().ZfwJn)); }
  HRESULT put_ZfwJn(VARIANT_BOOL v) override { return Put(Z().ZfwJn, v != 0); }
  HRESULT get_Tijdfactor(double* v) override { return Set(v, Z().Tijdfactor()); }
  HRESULT get_CumulSpaarWinst(double* v) override { return Set(v, Z().CumulSpaarwinst); }
  HRESULT put_CumulSpaarWinst(double v) override { return Put(Z().CumulSpaarwinst, v); }
  HRESULT get_CumulPremieSpaar(double* v) override { return Zero(v); }
  HRESULT put_CumulPremieSpaar(double) override { return S_OK; }
  HRESULT get_CumulPremieSpaarWg(double* v) override { return Zero(v); }
  HRESULT put_CumulPremieSpaarWg(double) override { return S_OK; }
  HRESULT get_MeldingCount(int32_t* v) override {
    // The size is narrowed to int32_t for the interface.
    return Value(v, [&] { return static_cast<int32_t>(Z().Meldingen().size()); });
  }
  HRESULT get_MeldingItem(int32_t Index, BSTR* v) override {
    return Value(v, [&] {
      const auto& meldingen = Z().Meldingen();
      // The sign test runs first, so a negative Index never reaches the size_t cast. With three
      // messages, indexes 0 to 2 pass, while 3 or -1 throw, and Value turns that into a failure
      // with *v left null.
      if (Index < 0 || static_cast<size_t>(Index) >= meldingen.size()) {
        throw std::out_of_range("Lijstindex valt buiten bereik (" + std::to_string(Index) + ")");
      }
      // AllocBstr makes a new string from the message, and ownership passes to the caller.
      return AllocBstr(meldingen[static_cast<size_t>(Index)]);
    });
  }
  HRESULT get_AfOuderJn(VARIANT_BOOL* v) override { return Untouched(v); }
  HRESULT put_AfOuderJn(VARIANT_BOOL) override { return S_OK; }
  HRESULT get_AfOuderGrens(double* v) override { return Untouched(v); }
  HRESULT put_AfOuderGrens(double) override { return S_OK; }
  HRESULT get_AfOuderWaarde(double* v) override { return Untouched(v); }
  HRESULT put_AfOuderWaarde(double) override { return S_OK; }
  // AfWerk98Jn maps to the field AfdrachtWerk311298.
  HRESULT get_AfWerk98Jn(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfdrachtWerk311298)); }
  HRESULT put_AfWerk98Jn(VARIANT_BOOL v) override { return Put(Z().AfdrachtWerk311298, v != 0); }
  HRESULT get_AfWerk50plus(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfdrachtWerk50plus)); }
  HRESULT put_AfWerk50plus(VARIANT_BOOL v) override { return Put(Z().AfdrachtWerk50plus, v != 0); }
  HRESULT get_AfSchool25GrensJn(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfdrachtSchool25GrensJn)); }
  HRESULT put_AfSchool25GrensJn(VARIANT_BOOL v) override { return Put(Z().AfdrachtSchool25GrensJn, v != 0); }
  HRESULT get_AnoniemJn(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AnoniemJn)); }
  HRESULT put_AnoniemJn(VARIANT_BOOL v) override { return Put(Z().AnoniemJn, v != 0); }
  HRESULT get_LbPhPerc(double* v) override { return Set(v, Z().LbPhPerc); }
  HRESULT put_LbPhPerc(double v) override { return Put(Z().LbPhPerc, v); }
  HRESULT get_CumLoonLb(double* v) override { return Set(v, Z().CumulLoonLb); }
  HRESULT put_CumLoonLb(double v) override { return Put(Z().CumulLoonLb, v); }
  HRESULT get_CumLb(double* v) override { return Set(v, Z().CumulLb); }
  HRESULT put_CumLb(double v) override { return Put(Z().CumulLb, v); }
  HRESULT get_IsArtiest(VARIANT_BOOL* v) override { return Set(v, Bool(Z().ArtiestJn)); }
  HRESULT put_IsArtiest(VARIANT_BOOL v) override { return Put(Z().ArtiestJn, v != 0); }
  HRESULT get_Vakantiebonnen(int32_t* v) override { return Set(v, Z().Vakantiebonnen); }
  HRESULT put_Vakantiebonnen(int32_t v) override { return Put(Z().Vakantiebonnen, v); }
  HRESULT get_Arbeidskorting(double* v) override { return Set(v, Z().Arbeidskorting()); }
  HRESULT EhSpaarPremie(double* v) override { return Zero(v); }
  // Guarded like the calculation itself, since clearing can raise.
  HRESULT ClearData() override { return Guard([&] { Z().ClearData(); }); }
  HRESULT get_WajongKorting(VARIANT_BOOL* v) override { return Set(v, Bool(Z().WaJongKorting)); }
  HRESULT put_WajongKorting(VARIANT_BOOL v) override { return Put(Z().WaJongKorting, v != 0); }
  HRESULT get_AfSchoolKorting(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfdrachtSchoolKorting)); }
  HRESULT put_AfSchoolKorting(VARIANT_BOOL v) override { return Put(Z().AfdrachtSchoolKorting, v != 0); }
  HRESULT get_AfZeevaart(int32_t* v) override { return Set(v, Z().AfdrachtZeevaart); }
  HRESULT put_AfZeevaart(int32_t v) override { return Put(Z().AfdrachtZeevaart, v); }
  HRESULT get_AfZeevaartWaarde(double* v) override { return Set(v, Z().AfdrachtZeevaartWaarde()); }
  HRESULT put_AfZeevaartWaarde(double v) override {
    Z().SetAfdrachtZeevaartWaarde(v);
    return S_OK;
  }
  HRESULT get_UrenGewerktIvmFranchises(double* v) override { return Set(v, Z().UrenGewerktIvmFranchises); }
  HRESULT put_UrenGewerktIvmFranchises(double v) override { return Put(Z().UrenGewerktIvmFranchises, v); }
  HRESULT get_AfKinderCumKosten(double* v) override { return Set(v, Z().AfKinderCumKosten); }
  HRESULT put_AfKinderCumKosten(double v) override { return Put(Z().AfKinderCumKosten, v); }
  HRESULT get_AfSchoolCombi(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfdrachtSchoolCombi)); }
  HRESULT put_AfSchoolCombi(VARIANT_BOOL v) override { return Put(Z().AfdrachtSchoolCombi, v != 0); }
  HRESULT get_CumAk(double* v) override { return Set(v, Z().CumulAk); }
  HRESULT put_CumAk(double v) override { return Put(Z().CumulAk, v); }
  HRESULT get_LoonZvw(double* v) override { return Set(v, Z().ZvwLoon()); }
  HRESULT get_AfSchoolStage(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfdrachtSchoolStage)); }
  HRESULT put_AfSchoolStage(VARIANT_BOOL v) override { return Put(Z().AfdrachtSchoolStage, v != 0); }
  HRESULT get_Llvkorting(double* v) override { return Set(v, Z().llvkorting); }
  HRESULT put_Llvkorting(double v) override { return Put(Z().llvkorting, v); }
  HRESULT get_AfSchoolCombiStage(VARIANT_BOOL* v) override { return Set(v, Bool(Z().AfdrachtSchoolCombiStage)); }
  HRESULT put_AfSchoolCombiStage(VARIANT_BOOL v) override { return Put(Z().AfdrachtSchoolCombiStage, v != 0); }
  HRESULT get_DagenWerk(double* v) override { return Set(v, Z().DagenWerk); }
  HRESULT put_DagenWerk(double v) override { return Put(Z().DagenWerk, v); }
  HRESULT get_KleineBanenRegelingToegepast(VARIANT_BOOL* v) override {
    return Set(v, Bool(Z().KleineBanenRegelingToegepast()));
  }
  HRESULT put_KleineBanenRegelingToegepast(VARIANT_BOOL) override { return S_OK; }  // a result, not an input
  // Read back as a double from the stored Currency, so at most four decimals survive a put
  // followed by a get.
  HRESULT get_Salarysplit(double* v) override { return Set(v, Z().Salarysplit.ToDouble()); }
  HRESULT put_Salarysplit(double v) override {
    // Held as Currency: four decimals. A value that is no amount (NaN,
    // beyond the Currency range) fails instead of storing nonsense.
    return Guard([&] { Z().Salarysplit = Currency::FromDouble(v); });
  }
  // Comes from the header constant, not from the calculation object.
  HRESULT get_Versie(int32_t* v) override { return Set(v, kalvor::kVersie); }

 private:
  // ZorbObj is never reassigned after construction, and the constructor already dereferences it,
  // so it must be non-null from the start.
  calc::TZorbLb& Z() const { return *ZorbObj; }

  // Stores the value converted to the field's type, for example the result of v != 0 into a bool
  // field. No check is made, so any number is accepted.
  template <class T, class U>
  static HRESULT Put(T& field, U value) {
    field = value;
    return S_OK;
  }
  // A value member that can raise: *out starts empty and stays so on failure.
  template <class T, class F>
  HRESULT Value(T* out, F&& compute) {
    // For a BSTR out value T{} is nullptr, so a failed MeldingItem hands back no string.
    if (!out) return E_POINTER;
    *out = T{};
    return Guard([&] { *out = compute(); });
  }
  // The same for a member that hands out an object.
  template <class T, class F>
  HRESULT Object(T** out, F&& body) {
    // *out is nulled before the body runs, so a failure never leaves a stale pointer for the
    // caller to release.
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guard(std::forward<F>(body));
  }
  // The component just added, with shared ownership for its wrapper.
  std::shared_ptr<calc::TVastComponent> LastFixed() const {
    // Relies on the add having appended. After adding to a list of two, Count() is 3 and index 2
    // is the new item. SharedItem gives a pointer the wrapper can own jointly.
    return Z().VCColl().SharedItem(Z().VCColl().Count() - 1);
  }
  std::shared_ptr<calc::TRelatiefComponent> LastRelative() const {
    return Z().RCColl().SharedItem(Z().RCColl().Count() - 1);
  }

  // Shared with the two collection wrappers built in the constructor, so the calculation object
  // lives as long as either of them.
  std::shared_ptr<calc::TZorbLb> ZorbObj;
  // Built with the shared_ptr aliasing constructor: it points at the relative list RCColl but
  // keeps the whole calculation object alive.
  ComPtr<IRelatiefComponenten> RelObjI;
  ComPtr<IVasteComponenten> VastObjI;
};

}  // namespace

// Wraps a given calculation object, and the returned interface shares ownership of it.
ComPtr<IKalvor> NewKalvor(std::shared_ptr<calc::TZorbLb> zorb) { return New<TZORBLB2000>(std::move(zorb)); }

ClassEntry KalvorClass() {
  // Registers the class under kKalvorClassId with the name Kalvor. The factory lambda calls
  // NewKalvor without an argument for each creation.
  return Class<TZORBLB2000>(kalvor::kKalvorClassId, "Kalvor", "ZORBLB2000 Object", [] { return NewKalvor(); });
}

}  // namespace tavinor::calc_automation

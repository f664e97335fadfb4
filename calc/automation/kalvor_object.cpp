// TZORBLB2000, the automation object of class Kalvor: owns one calculation
// object and forwards its inputs, results, components and calculation
// methods, with the conversions of the interface (percentages in percent,
// Booleans -1 / 0, Salarysplit held as Currency). Members that can raise
// run in a guard; plain property reads and writes cannot fail. The plain
// properties come from the description (interfaces/kalvor.def); the rest is
// written out here.
#include <stdexcept>
#include <string>
#include <utility>

#include "calc/automation/kalvor_objects.h"
#include "platform/automation/text.h"

namespace tavinor::calc::automation {
namespace {

using namespace tavinor::automation;

VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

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
  return Set(out, T{});
}
template <class T>
HRESULT Untouched(T* out) {
  return out ? S_OK : E_POINTER;
}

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

  // The properties the description binds to the engine.
#define KALVOR_IGNORED_PUT_RW(Name, Type) \
  HRESULT put_##Name(KALVOR_TYPE_##Type) override { return S_OK; }
#define KALVOR_IGNORED_PUT_RO(Name, Type)
#define KALVOR_BIND_FIELD(Name, Type, Access, Target)                                                \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override { return Set(v, KALVOR_OUT_##Type(Z().Target)); } \
  HRESULT put_##Name(KALVOR_TYPE_##Type v) override { return Put(Z().Target, KALVOR_IN_##Type(v)); }
#define KALVOR_BIND_RESULT(Name, Type, Access, Target) \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override { return Set(v, KALVOR_OUT_##Type(Z().Target())); }
#define KALVOR_BIND_ACCESSOR(Name, Type, Access, Target)                                           \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override { return Set(v, Z().Target()); }             \
  HRESULT put_##Name(KALVOR_TYPE_##Type v) override {                                              \
    Z().Set##Target(v);                                                                            \
    return S_OK;                                                                                   \
  }
#define KALVOR_BIND_ZERO(Name, Type, Access, Target)                           \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override { return Zero(v); }       \
  KALVOR_IGNORED_PUT_##Access(Name, Type)
#define KALVOR_BIND_UNTOUCHED(Name, Type, Access, Target)                       \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override { return Untouched(v); }  \
  KALVOR_IGNORED_PUT_##Access(Name, Type)
#define KALVOR_BIND_CUSTOM(Name, Type, Access, Target)
#define KALVOR_PROPERTY(Name, dispid, Type, Access, Binding, Target) \
  KALVOR_BIND_##Binding(Name, Type, Access, Target)
#include "calc/automation/interfaces/kalvor.def"

  HRESULT RelComp(IRelatiefComponenten** v) override { return Object(v, [&] { RelObjI.CopyTo(v); }); }
  HRESULT VastComp(IVasteComponenten** v) override { return Object(v, [&] { VastObjI.CopyTo(v); }); }
  HRESULT get_Einddatum(DATE* v) override { return Set(v, Z().Einddatum()); }
  HRESULT put_Einddatum(DATE v) override {
    // Dates outside 2003 … 2012 are brought into range with a message box.
    return Guard([&] { Z().SetEinddatum(v); });
  }
  HRESULT ExecuteLB(VARIANT_BOOL* v) override {
    // A run that fails shows its own question; what still escapes goes to
    // the crash reporter, and the call succeeds with the out value as it was.
    if (!v) return E_POINTER;
    return GuardReportingCrash("kalvor", [&] { *v = Bool(Z().BerekenLb()); });
  }
  HRESULT AddVasteComponent(IVastComponent** v) override {
    return Object(v, [&] {
      Z().AddVasteComponent();
      *v = WrapVastComponent(LastFixed()).Detach();
    });
  }
  HRESULT AddRelatieveComponent(IRelatiefComponent** v) override {
    return Object(v, [&] {
      Z().AddRelatieveComponent();
      *v = WrapRelatiefComponent(LastRelative()).Detach();
    });
  }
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
  HRESULT PercentagesBerekenen() override { return Guard([&] { Z().PercentagesBerekenen(); }); }
  HRESULT get_Brutoloon(double* v) override { return Value(v, [&] { return Z().Brutoloon(); }); }
  HRESULT get_EhSpaarloon(double* v) override { return Value(v, [&] { return Z().EhSpaarloon().ToDouble(); }); }
  HRESULT BepaalWaardeVanId(int32_t Id, int32_t Groep, double* v) override {
    return Value(v, [&] { return Z().BepaalWaardeVanId(Id, Groep, -1); });
  }
  HRESULT get_MeldingCount(int32_t* v) override {
    return Value(v, [&] { return static_cast<int32_t>(Z().Meldingen().size()); });
  }
  HRESULT get_MeldingItem(int32_t Index, BSTR* v) override {
    return Value(v, [&] {
      const auto& meldingen = Z().Meldingen();
      if (Index < 0 || static_cast<size_t>(Index) >= meldingen.size()) {
        throw std::out_of_range("Lijstindex valt buiten bereik (" + std::to_string(Index) + ")");
      }
      return AllocBstr(meldingen[static_cast<size_t>(Index)]);
    });
  }
  HRESULT EhSpaarPremie(double* v) override { return Zero(v); }
  HRESULT ClearData() override { return Guard([&] { Z().ClearData(); }); }
  HRESULT get_KleineBanenRegelingToegepast(VARIANT_BOOL* v) override {
    return Set(v, Bool(Z().KleineBanenRegelingToegepast()));
  }
  HRESULT put_KleineBanenRegelingToegepast(VARIANT_BOOL) override { return S_OK; }  // a result, not an input
  HRESULT get_Salarysplit(double* v) override { return Set(v, Z().Salarysplit.ToDouble()); }
  HRESULT put_Salarysplit(double v) override {
    // Held as Currency: four decimals. A value that is no amount (NaN,
    // beyond the Currency range) fails instead of storing nonsense.
    return Guard([&] { Z().Salarysplit = Currency::FromDouble(v); });
  }
  HRESULT get_Versie(int32_t* v) override { return Set(v, kalvor::kVersie); }

 private:
  calc::TZorbLb& Z() const { return *ZorbObj; }

  template <class T, class U>
  static HRESULT Put(T& field, U value) {
    field = value;
    return S_OK;
  }
  // A value member that can raise: *out starts empty and stays so on failure.
  template <class T, class F>
  HRESULT Value(T* out, F&& compute) {
    if (!out) return E_POINTER;
    *out = T{};
    return Guard([&] { *out = compute(); });
  }
  // The same for a member that hands out an object.
  template <class T, class F>
  HRESULT Object(T** out, F&& body) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guard(std::forward<F>(body));
  }
  // The component just added, with shared ownership for its wrapper.
  std::shared_ptr<calc::TVastComponent> LastFixed() const {
    return Z().VCColl().SharedItem(Z().VCColl().Count() - 1);
  }
  std::shared_ptr<calc::TRelatiefComponent> LastRelative() const {
    return Z().RCColl().SharedItem(Z().RCColl().Count() - 1);
  }

  std::shared_ptr<calc::TZorbLb> ZorbObj;
  ComPtr<IRelatiefComponenten> RelObjI;
  ComPtr<IVasteComponenten> VastObjI;
};

}  // namespace

ComPtr<IKalvor> NewKalvor(std::shared_ptr<calc::TZorbLb> zorb) { return New<TZORBLB2000>(std::move(zorb)); }

ClassEntry KalvorClass() {
  return Class<TZORBLB2000>(kalvor::kKalvorClassId, "Kalvor", "ZORBLB2000 Object", [] { return NewKalvor(); });
}

}  // namespace tavinor::calc::automation

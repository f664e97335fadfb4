// The wrappers of wage components and their collections. They only
// translate: every value lives in the engine object they share.
#include <stdexcept>
#include <string>
#include <utility>

#include "calc/components/relatief_component.h"
#include "calc_automation/kalvor_objects.h"
#include "platform/automation/text.h"

namespace tavinor::calc_automation {
namespace {

using namespace automation;

// Maps a C++ bool to the automation boolean, whose true value is VARIANT_TRUE rather than 1.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A wrapper over one engine object of type E, shared with the engine.
// Read and Write run at the boundary: a wrapper without an engine object, or
// an engine failure, gives a failure status with the text as description.
template <class Derived, class E, class... Interfaces>
class Wrapper : public ServerObject<Derived, Interfaces...> {
 public:
  // A wrapper built this way has no engine object. Every Read and Write on it fails with the
  // class's kNotBound text, while the NoObject members still answer S_OK.
  Wrapper() = default;
  // Takes shared ownership, so the engine object stays alive while the calculation or any wrapper
  // of it still holds a pointer.
  explicit Wrapper(std::shared_ptr<E> engine) : engine_(std::move(engine)) {}

 protected:
  // Every property access passes through here, so an unbound wrapper fails in one place, with a
  // message telling the caller how to get a bound object.
  E& Engine() const {
    // Derived::kNotBound supplies the per-class message, so each class built on Wrapper must
    // define that constant.
    if (!engine_) throw std::logic_error(Derived::kNotBound);
    return *engine_;
  }
  // *out = read(engine); on failure *out is left empty.
  template <class T, class F>
  HRESULT Read(T* out, F&& read) {
    // A null out pointer is reported before the engine is touched, so it gives E_POINTER even on
    // an unbound wrapper.
    if (!out) return E_POINTER;
    *out = T{};
    // Engine() runs inside Guard too, so both a missing engine and an exception from read become
    // the failure status. The assignment happens only when read returns.
    return this->Guard([&] { *out = read(Engine()); });
  }
  template <class F>
  HRESULT Write(F&& write) {
    // Setters have no out value. The lambda runs against the engine object, and its exceptions
    // reach Guard just as in Read.
    return this->Guard([&] { write(Engine()); });
  }
  // For the members kept for compatibility that hand back no object.
  template <class T>
  static HRESULT NoObject(T** out) {
    // Static and free of the engine: these members answer S_OK with a null object whether or not
    // the wrapper is bound.
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }

  // Null only in default-constructed wrappers. A pointer made with the aliasing constructor, as in
  // Grondslagen, points into an object it also keeps alive.
  std::shared_ptr<E> engine_;
};

// --- Fixed component -------------------------------------------------------------

class TVastComponent final : public Wrapper<TVastComponent, calc::TVastComponent, IVastComponent> {
 public:
  static constexpr const char* kProgId = "Kalvor.VastComponent";
  static constexpr const char* kNotBound =
      "Dit VastComponent-object hoort bij geen loonberekening; maak vaste componenten met "
      "AddVasteComponent.";
  using Wrapper::Wrapper;
  using C = calc::TVastComponent;

  // Each property is one Read or Write lambda over the engine member. Getters return it and
  // setters assign it, with no checks of their own.
  HRESULT get_Id(int32_t* v) override { return Read(v, [](C& c) { return c.Id; }); }
  HRESULT put_Id(int32_t v) override { return Write([&](C& c) { c.Id = v; }); }
  HRESULT get_Groep(int32_t* v) override { return Read(v, [](C& c) { return c.Groep; }); }
  HRESULT put_Groep(int32_t v) override { return Write([&](C& c) { c.Groep = v; }); }
  HRESULT get_waarde(double* v) override { return Read(v, [](C& c) { return c.Waarde; }); }
  HRESULT put_waarde(double v) override { return Write([&](C& c) { c.Waarde = v; }); }
  HRESULT get_BNW(int32_t* v) override { return Read(v, [](C& c) { return c.BNW; }); }
  HRESULT put_BNW(int32_t v) override { return Write([&](C& c) { c.BNW = v; }); }
  // The deviating special-rate percentage goes through engine accessors rather than a plain field,
  // so whatever the engine does on set happens here too.
  HRESULT get_AfwijkendBijzonderPct(double* v) override { return Read(v, [](C& c) { return c.AfwByzTarPct(); }); }
  HRESULT put_AfwijkendBijzonderPct(double v) override { return Write([&](C& c) { c.SetAfwByzTarPct(v); }); }
  HRESULT get_ByzCode(int32_t* v) override { return Read(v, [](C& c) { return c.ByzCode; }); }
  HRESULT put_ByzCode(int32_t v) override { return Write([&](C& c) { c.ByzCode = v; }); }
  HRESULT get_EindheffingPct(double* v) override { return Read(v, [](C& c) { return c.EindheffingPct; }); }
  HRESULT put_EindheffingPct(double v) override { return Write([&](C& c) { c.EindheffingPct = v; }); }
  HRESULT get_LoonSvwFactor(double* v) override { return Read(v, [](C& c) { return c.LoonSvwFactor; }); }
  HRESULT put_LoonSvwFactor(double v) override { return Write([&](C& c) { c.LoonSvwFactor = v; }); }
  HRESULT get_LoonLbFactor(double* v) override { return Read(v, [](C& c) { return c.LoonLbFactor; }); }
  HRESULT put_LoonLbFactor(double v) override { return Write([&](C& c) { c.LoonLbFactor = v; }); }
  HRESULT get_NettoloonFactor(double* v) override { return Read(v, [](C& c) { return c.NettoloonFactor; }); }
  HRESULT put_NettoloonFactor(double v) override { return Write([&](C& c) { c.NettoloonFactor = v; }); }
  HRESULT get_WgLastenFactor(double* v) override { return Read(v, [](C& c) { return c.WgLastenFactor; }); }
  HRESULT put_WgLastenFactor(double v) override { return Write([&](C& c) { c.WgLastenFactor = v; }); }
  HRESULT get_ReserveringJn(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.ReserveringJn); }); }
  // Any nonzero VARIANT_BOOL counts as true, so both VARIANT_TRUE and a client's 1 set the flag.
  HRESULT put_ReserveringJn(VARIANT_BOOL v) override { return Write([&](C& c) { c.ReserveringJn = v != 0; }); }
  // BrutoWaarde and the other computed values below are engine method results, fetched on every
  // read. The wrapper stores none of them.
  HRESULT get_BrutoWaarde(double* v) override { return Read(v, [](C& c) { return c.BrutoWaarde(); }); }
  // A bound object always reports 0 here. An unbound one still fails, because Read calls Engine()
  // before the lambda.
  HRESULT get_Oht(double* v) override { return Read(v, [](C&) { return 0.0; }); }
  HRESULT get_Lb(double* v) override { return Read(v, [](C& c) { return c.Lb(); }); }
  // Reports the same engine value as LoonLb.
  HRESULT get_LoonOht(double* v) override { return Read(v, [](C& c) { return c.LoonLb(); }); }
  HRESULT get_LoonLb(double* v) override { return Read(v, [](C& c) { return c.LoonLb(); }); }
  HRESULT get_Eindheffing(double* v) override { return Read(v, [](C& c) { return c.Eindheffing().ToDouble(); }); }
  // The applied special-rate percentage is a read-only engine result with no matching setter.
  HRESULT get_ToegepastBijzPct(double* v) override {
    return Read(v, [](C& c) { return c.ToegepastByzonderTarief(); });
  }
  HRESULT get_LoonSvwWaarde(double* v) override { return Read(v, [](C& c) { return c.LoonSvwWaarde(); }); }
  HRESULT get_LoonLbWaarde(double* v) override { return Read(v, [](C& c) { return c.LoonLbWaarde(); }); }
  HRESULT get_NettoloonWaarde(double* v) override { return Read(v, [](C& c) { return c.NettoloonWaarde(); }); }
  HRESULT get_WgLastenWaarde(double* v) override { return Read(v, [](C& c) { return c.WglastenWaarde(); }); }
  // A new BSTR is allocated on each read and passed to the caller. On failure *v stays null.
  HRESULT get_Naam(BSTR* v) override { return Read(v, [](C& c) { return AllocBstr(c.Naam); }); }
  // Incoming text is converted to UTF-8 before it is stored as the engine's name.
  HRESULT put_Naam(BSTR v) override { return Write([&](C& c) { c.Naam = ToUtf8(v); }); }
  HRESULT get_ByzComponent(int32_t* v) override { return Read(v, [](C& c) { return c.ByzComponent; }); }
  HRESULT put_ByzComponent(int32_t v) override { return Write([&](C& c) { c.ByzComponent = v; }); }
  // The automation name BuitenNettoBrutoHouden maps to the engine field BuitenNettoBruto.
  HRESULT get_BuitenNettoBrutoHouden(VARIANT_BOOL* v) override {
    return Read(v, [](C& c) { return Bool(c.BuitenNettoBruto); });
  }
  HRESULT put_BuitenNettoBrutoHouden(VARIANT_BOOL v) override {
    return Write([&](C& c) { c.BuitenNettoBruto = v != 0; });
  }
  HRESULT get_KleineBanenRegeling(VARIANT_BOOL* v) override {
    return Read(v, [](C& c) { return Bool(c.KleineBanenRegeling); });
  }
  HRESULT put_KleineBanenRegeling(VARIANT_BOOL v) override {
    return Write([&](C& c) { c.KleineBanenRegeling = v != 0; });
  }
};

// --- Relative component ----------------------------------------------------------

class TRelatiefComponent final
    : public Wrapper<TRelatiefComponent, calc::TRelatiefComponent, IRelatiefComponent> {
 public:
  static constexpr const char* kProgId = "Kalvor.RelatiefComponent";
  static constexpr const char* kNotBound =
      "Dit RelatiefComponent-object hoort bij geen loonberekening; maak relatieve componenten met "
      "AddRelatieveComponent.";
  using Wrapper::Wrapper;
  using C = calc::TRelatiefComponent;

  HRESULT get_Id(int32_t* v) override { return Read(v, [](C& c) { return c.Id; }); }
  HRESULT put_Id(int32_t v) override { return Write([&](C& c) { c.Id = v; }); }
  HRESULT get_Naam(BSTR* v) override { return Read(v, [](C& c) { return AllocBstr(c.Naam); }); }
  HRESULT put_Naam(BSTR v) override { return Write([&](C& c) { c.Naam = ToUtf8(v); }); }
  HRESULT get_Percentage(double* v) override { return Read(v, [](C& c) { return c.Percentage(); }); }
  // Percentage goes through SetPercentage rather than a field, just as in StelParametersIn below.
  HRESULT put_Percentage(double v) override { return Write([&](C& c) { c.SetPercentage(v); }); }
  HRESULT get_Franchise(double* v) override { return Read(v, [](C& c) { return c.Franchise; }); }
  HRESULT put_Franchise(double v) override { return Write([&](C& c) { c.Franchise = v; }); }
  HRESULT get_Min_Loon(double* v) override { return Read(v, [](C& c) { return c.Min_Loon; }); }
  HRESULT put_Min_Loon(double v) override { return Write([&](C& c) { c.Min_Loon = v; }); }
  HRESULT get_Max_Loon(double* v) override { return Read(v, [](C& c) { return c.Max_Loon; }); }
  HRESULT put_Max_Loon(double v) override { return Write([&](C& c) { c.Max_Loon = v; }); }
  // SalAfhFranchise maps to the engine field SalAfhFran. MinusPremieId and MinusPremieGroep below
  // map to MinusId and MinusGroep.
  HRESULT get_SalAfhFranchise(double* v) override { return Read(v, [](C& c) { return c.SalAfhFran; }); }
  HRESULT put_SalAfhFranchise(double v) override { return Write([&](C& c) { c.SalAfhFran = v; }); }
  HRESULT get_MinusPremieId(int32_t* v) override { return Read(v, [](C& c) { return c.MinusId; }); }
  HRESULT put_MinusPremieId(int32_t v) override { return Write([&](C& c) { c.MinusId = v; }); }
  HRESULT get_MinusPremieGroep(int32_t* v) override { return Read(v, [](C& c) { return c.MinusGroep; }); }
  HRESULT put_MinusPremieGroep(int32_t v) override { return Write([&](C& c) { c.MinusGroep = v; }); }
  HRESULT get_Groep(int32_t* v) override { return Read(v, [](C& c) { return c.Groep; }); }
  HRESULT put_Groep(int32_t v) override { return Write([&](C& c) { c.Groep = v; }); }
  HRESULT get_Nominaal(double* v) override { return Read(v, [](C& c) { return c.Nominaal; }); }
  HRESULT put_Nominaal(double v) override { return Write([&](C& c) { c.Nominaal = v; }); }
  // The cumulative values are plain engine fields, stored and read back as given.
  HRESULT get_CumulatievePremie(double* v) override { return Read(v, [](C& c) { return c.CumulPremie; }); }
  HRESULT put_CumulatievePremie(double v) override { return Write([&](C& c) { c.CumulPremie = v; }); }
  HRESULT get_DagbedragenJn(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.DagBedragenJn); }); }
  HRESULT put_DagbedragenJn(VARIANT_BOOL v) override { return Write([&](C& c) { c.DagBedragenJn = v != 0; }); }
  HRESULT get_WerkgeverJn(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.WerkgeverJn); }); }
  HRESULT put_WerkgeverJn(VARIANT_BOOL v) override { return Write([&](C& c) { c.WerkgeverJn = v != 0; }); }
  HRESULT get_LoonSvwFactor(double* v) override { return Read(v, [](C& c) { return c.LoonSvwFactor; }); }
  HRESULT put_LoonSvwFactor(double v) override { return Write([&](C& c) { c.LoonSvwFactor = v; }); }
  HRESULT get_LoonLbFactor(double* v) override { return Read(v, [](C& c) { return c.LoonLbFactor; }); }
  HRESULT put_LoonLbFactor(double v) override { return Write([&](C& c) { c.LoonLbFactor = v; }); }
  HRESULT get_NettoloonFactor(double* v) override { return Read(v, [](C& c) { return c.NettoloonFactor; }); }
  HRESULT put_NettoloonFactor(double v) override { return Write([&](C& c) { c.NettoloonFactor = v; }); }
  HRESULT get_WgLastenFactor(double* v) override { return Read(v, [](C& c) { return c.WgLastenFactor; }); }
  HRESULT put_WgLastenFactor(double v) override { return Write([&](C& c) { c.WgLastenFactor = v; }); }
  HRESULT get_ReserveringJn(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.ReserveringJn); }); }
  HRESULT put_ReserveringJn(VARIANT_BOOL v) override { return Write([&](C& c) { c.ReserveringJn = v != 0; }); }
  HRESULT get_Premie(double* v) override { return Read(v, [](C& c) { return c.Premie(); }); }
  HRESULT get_Premieloon(double* v) override { return Read(v, [](C& c) { return c.Premieloon(); }); }
  HRESULT get_Grondslag(double* v) override { return Read(v, [](C& c) { return c.Grondslag(); }); }
  HRESULT Grondslagen(IRelatiefComponenten** v) override {
    // The base list lives inside its component: share the component's ownership.
    return Read(v, [this](C& c) {
      // The aliasing shared_ptr shares engine_'s control block but points at the list inside the
      // component, so the collection wrapper keeps the whole component alive. Detach passes the
      // new wrapper's reference to the caller.
      return WrapRelatiefComponenten(std::shared_ptr<calc::TRelatiefComponenten>(engine_, &c.Grondslagen()))
          .Detach();
    });
  }
  // GrondslagJn maps to the engine flag IsGrondslag.
  HRESULT get_GrondslagJn(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.IsGrondslag); }); }
  HRESULT put_GrondslagJn(VARIANT_BOOL v) override { return Write([&](C& c) { c.IsGrondslag = v != 0; }); }
  // The slnw argument is forwarded unchanged to the engine's slnwWaarde.
  HRESULT slnwWaarde(int32_t slnw, double* v) override { return Read(v, [&](C& c) { return c.slnwWaarde(slnw); }); }
  HRESULT AddLoonSvwGrondslag(IRelatiefComponent** v) override {
    // The engine appends a new base to this component's base list. Added then wraps that base, so
    // the caller gets the live engine object rather than a copy.
    return Read(v, [](C& c) { return Added(c, c.AddLoonSvwGrondslag()); });
  }
  HRESULT AddGrondslag(IRelatiefComponent** v) override {
    return Read(v, [](C& c) { return Added(c, c.AddGrondslag()); });
  }
  HRESULT AddGrondslagMetParams(int32_t Id, int32_t Groep, double Percentage, IRelatiefComponent** v) override {
    // The parameters go to the engine's AddgrondslagMetparams as given, and the returned base is
    // wrapped the same way as in AddGrondslag.
    return Read(v, [&](C& c) { return Added(c, c.AddgrondslagMetparams(Id, Groep, Percentage)); });
  }
  HRESULT StelParametersIn(double Percentage, double Franchise, double Min_Loon, double Max_Loon,
                           double saf) override {
    // All five values are set inside one Write in this order. If SetPercentage throws, the other
    // four keep their old values.
    return Write([&](C& c) {
      c.SetPercentage(Percentage);
      c.Franchise = Franchise;
      c.Min_Loon = Min_Loon;
      c.Max_Loon = Max_Loon;
      c.SalAfhFran = saf;
    });
  }
  HRESULT get_DeeltijdCorrectie(VARIANT_BOOL* v) override {
    return Read(v, [](C& c) { return Bool(c.DeeltijdCorrectie); });
  }
  HRESULT put_DeeltijdCorrectie(VARIANT_BOOL v) override {
    return Write([&](C& c) { c.DeeltijdCorrectie = v != 0; });
  }
  // CumulatieveGrondslag, CumulatievePeriode and the later CumulatieveWerk map to the engine's
  // Cumul fields.
  HRESULT get_CumulatieveGrondslag(double* v) override { return Read(v, [](C& c) { return c.CumulGrondslag; }); }
  HRESULT put_CumulatieveGrondslag(double v) override { return Write([&](C& c) { c.CumulGrondslag = v; }); }
  HRESULT get_CumulatievePeriode(double* v) override { return Read(v, [](C& c) { return c.CumulPeriode; }); }
  HRESULT put_CumulatievePeriode(double v) override { return Write([&](C& c) { c.CumulPeriode = v; }); }
  HRESULT AftoppenLoonLbWaarde(double MaxWaarde, VARIANT_BOOL MaxAfronden, int32_t MinusId,
                               int32_t MinusGroep) override {
    // MaxAfronden becomes a bool through != 0. The other arguments pass unchanged to the engine's
    // InstellenAftoppingLoonLbWaarde.
    return Write(
        [&](C& c) { c.InstellenAftoppingLoonLbWaarde(MaxWaarde, MaxAfronden != 0, MinusId, MinusGroep); });
  }
  HRESULT get_LoonSvwWaarde(double* v) override { return Read(v, [](C& c) { return c.LoonSvwWaarde(); }); }
  HRESULT get_LoonLbWaarde(double* v) override { return Read(v, [](C& c) { return c.LoonLbWaarde(); }); }
  HRESULT get_NettoloonWaarde(double* v) override { return Read(v, [](C& c) { return c.NettoloonWaarde(); }); }
  HRESULT get_WgLastenWaarde(double* v) override { return Read(v, [](C& c) { return c.WglastenWaarde(); }); }
  HRESULT AddNominaleGrondslag(double waarde, IRelatiefComponent** v) override {
    return Read(v, [&](C& c) {
      calc::TRelatiefComponent& base = c.AddGrondslag();  // percentage 100
      // Nominaal is set on the appended base before it is wrapped, so the wrapper the caller
      // receives already shows the value.
      base.Nominaal = waarde;
      return Added(c, base);
    });
  }
  // These three are kept for compatibility: they return S_OK with a null object and change nothing
  // in the engine.
  HRESULT Max_Loon_Samengesteld(IRelatiefComponenten** v) override { return NoObject(v); }
  HRESULT Samenstellen_AddLoonSvw(IRelatiefComponent** v) override { return NoObject(v); }
  HRESULT Samenstellen_Add(int32_t, int32_t, double, IRelatiefComponent** v) override { return NoObject(v); }
  HRESULT get_IsZwAltis(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.IsZwAltis); }); }
  HRESULT put_IsZwAltis(VARIANT_BOOL v) override { return Write([&](C& c) { c.IsZwAltis = v != 0; }); }
  HRESULT get_NietVoor65Plus(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.NietVoor65Plus); }); }
  HRESULT put_NietVoor65Plus(VARIANT_BOOL v) override { return Write([&](C& c) { c.NietVoor65Plus = v != 0; }); }
  HRESULT get_ByzTarief(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.ByzTarief); }); }
  HRESULT put_ByzTarief(VARIANT_BOOL v) override { return Write([&](C& c) { c.ByzTarief = v != 0; }); }
  HRESULT get_Lb(double* v) override { return Read(v, [](C& c) { return c.Lb(); }); }
  // As in the fixed component, Lb and LoonLb are engine results with no setters.
  HRESULT get_LoonLb(double* v) override { return Read(v, [](C& c) { return c.LoonLb(); }); }
  HRESULT get_ToegepastBijzPct(double* v) override {
    return Read(v, [](C& c) { return c.ToegepastByzonderTarief(); });
  }
  // Here the property is named BuitenNettoBruto, without the Houden suffix used by the fixed
  // component, but it maps to the same engine field name.
  HRESULT get_BuitenNettoBruto(VARIANT_BOOL* v) override {
    return Read(v, [](C& c) { return Bool(c.BuitenNettoBruto); });
  }
  HRESULT put_BuitenNettoBruto(VARIANT_BOOL v) override { return Write([&](C& c) { c.BuitenNettoBruto = v != 0; }); }
  HRESULT get_GrondslagExclNominaal(double* v) override {
    return Read(v, [](C& c) { return c.GrondslagExclNominaal(); });
  }
  HRESULT get_UurFranchise(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.UurFranchise); }); }
  HRESULT put_UurFranchise(VARIANT_BOOL v) override { return Write([&](C& c) { c.UurFranchise = v != 0; }); }
  HRESULT get_AfwUren(double* v) override { return Read(v, [](C& c) { return c.AfwUren; }); }
  HRESULT put_AfwUren(double v) override { return Write([&](C& c) { c.AfwUren = v; }); }
  HRESULT get_ByzVoordeel(VARIANT_BOOL* v) override { return Read(v, [](C& c) { return Bool(c.ByzVoordeel); }); }
  HRESULT put_ByzVoordeel(VARIANT_BOOL v) override { return Write([&](C& c) { c.ByzVoordeel = v != 0; }); }
  HRESULT get_EindheffingPct(double* v) override { return Read(v, [](C& c) { return c.EindheffingPct; }); }
  HRESULT put_EindheffingPct(double v) override { return Write([&](C& c) { c.EindheffingPct = v; }); }
  HRESULT get_Eindheffing(double* v) override { return Read(v, [](C& c) { return c.Eindheffing().ToDouble(); }); }
  HRESULT get_AfrondenFranEnMax(VARIANT_BOOL* v) override {
    return Read(v, [](C& c) { return Bool(c.AfrondenFranEnMax); });
  }
  HRESULT put_AfrondenFranEnMax(VARIANT_BOOL v) override {
    return Write([&](C& c) { c.AfrondenFranEnMax = v != 0; });
  }
  // Same path as AddLoonSvwGrondslag, except that the engine appends a Zvw base.
  HRESULT AddLoonZvwGrondslag(IRelatiefComponent** v) override {
    return Read(v, [](C& c) { return Added(c, c.AddLoonZvwGrondslag()); });
  }
  HRESULT get_JaarVan261Dagen(VARIANT_BOOL* v) override {
    return Read(v, [](C& c) { return Bool(c.JaarVan261Dagen); });
  }
  HRESULT put_JaarVan261Dagen(VARIANT_BOOL v) override { return Write([&](C& c) { c.JaarVan261Dagen = v != 0; }); }
  HRESULT get_CumulatieveWerk(double* v) override { return Read(v, [](C& c) { return c.CumulWerk; }); }
  HRESULT put_CumulatieveWerk(double v) override { return Write([&](C& c) { c.CumulWerk = v; }); }
  HRESULT get_KleineBanenRegeling(VARIANT_BOOL* v) override {
    return Read(v, [](C& c) { return Bool(c.KleineBanenRegeling); });
  }
  HRESULT put_KleineBanenRegeling(VARIANT_BOOL v) override {
    return Write([&](C& c) { c.KleineBanenRegeling = v != 0; });
  }
  HRESULT get_CumulUren(double* v) override { return Read(v, [](C& c) { return c.CumulUren; }); }
  HRESULT put_CumulUren(double v) override { return Write([&](C& c) { c.CumulUren = v; }); }

 private:
  // A wrapper around the base just appended to c's base list.
  static IRelatiefComponent* Added(C& c, const calc::TRelatiefComponent& base) {
    // The list is reached through c, so the wrapper shares ownership with the list's own entry.
    const calc::TRelatiefComponenten& list = c.Grondslagen();
    // The base just added is expected to be last, and Count() - 1 picks it.
    std::shared_ptr<calc::TRelatiefComponent> shared = list.SharedItem(list.Count() - 1);
    // If the last entry is not the base just returned, the list is asked to share that exact
    // object, so the wrapper always points at base.
    if (shared.get() != &base) shared = list.Share(base);
    // The wrapper's reference is detached into the raw pointer that Read stores in the caller's
    // out parameter.
    return WrapRelatiefComponent(std::move(shared)).Detach();
  }
};

// --- Relative collection -------------------------------------------------------------

class TRelatiefComponenten final
    : public Wrapper<TRelatiefComponenten, calc::TRelatiefComponenten, IRelatiefComponenten,
                     IGrondslagComponenten> {
 public:
  static constexpr const char* kProgId = "Kalvor.RelatiefComponenten";
  static constexpr const char* kNotBound =
      "Dit RelatiefComponenten-object hoort bij geen loonberekening; vraag de lijst op met RelComp of "
      "Grondslagen.";
  using Wrapper::Wrapper;
  using C = calc::TRelatiefComponenten;

  // Adding through the collection returns S_OK with a null object. Bases are added through the
  // owning component's Add methods.
  HRESULT Add(IRelatiefComponent** v) override { return NoObject(v); }
  HRESULT Item(int32_t Index, IRelatiefComponent** v) override {
    // Index goes unchanged to SharedItem. Any exception it throws becomes the failure status, with
    // *v left null.
    return Read(v, [&](C& c) { return WrapRelatiefComponent(c.SharedItem(Index)).Detach(); });
  }
  // Delete accepts any index and returns S_OK without removing anything.
  HRESULT Delete(int32_t) override { return S_OK; }
  // Clear empties the engine list itself, so every wrapper that shares this list sees it empty.
  HRESULT Clear() override { return Write([](C& c) { c.Clear(); }); }
  HRESULT ItemId(int32_t Id, int32_t Groep, IRelatiefComponent** v) override {
    return Read(v, [&](C& c) -> IRelatiefComponent* {
      // The lookup is by the pair Id and Groep. No match leaves *v null rather than raising an
      // error.
      auto found = c.ItemId(Id, Groep);
      return found ? WrapRelatiefComponent(std::move(found)).Detach() : nullptr;
    });
  }
  // Count is read from the engine on each call, so it follows additions made through the component
  // wrappers.
  HRESULT get_Count(int32_t* v) override { return Read(v, [](C& c) { return c.Count(); }); }

  // IGrondslagComponenten
  HRESULT AddGrondslag(IRelatiefComponent** v) override { return NoObject(v); }
};

// --- Fixed collection ------------------------------------------------------------------

class TVasteComponenten final : public Wrapper<TVasteComponenten, calc::TZorbLb, IVasteComponenten> {
 public:
  static constexpr const char* kProgId = "Kalvor.VasteComponenten";
  static constexpr const char* kNotBound =
      "Dit VasteComponenten-object hoort bij geen loonberekening; vraag de lijst op met VastComp.";
  using Wrapper::Wrapper;
  using C = calc::TZorbLb;

  // The fixed list is not held directly: each call reaches it through VCColl() on the shared
  // TZorbLb. Add returns S_OK with a null object.
  HRESULT Add(IVastComponent** v) override { return NoObject(v); }
  HRESULT Item(int32_t Index, IVastComponent** v) override {
    // Index goes unchanged to SharedItem, and the returned wrapper shares ownership of that item
    // with the list.
    return Read(v, [&](C& z) { return WrapVastComponent(z.VCColl().SharedItem(Index)).Detach(); });
  }
  HRESULT ItemId(int32_t Id, int32_t Groep, IVastComponent** v) override {
    return Read(v, [&](C& z) -> IVastComponent* {
      // No match for the pair Id and Groep leaves *v null rather than raising an error.
      auto found = z.VCColl().ItemId(Id, Groep);
      return found ? WrapVastComponent(std::move(found)).Detach() : nullptr;
    });
  }
  // As in the relative list, Delete changes nothing and reports S_OK.
  HRESULT Delete(int32_t) override { return S_OK; }
  // Empties the engine's fixed list through VCColl(), which every wrapper of this TZorbLb sees.
  HRESULT Clear() override { return Write([](C& z) { z.VCColl().Clear(); }); }
  HRESULT get_Count(int32_t* v) override { return Read(v, [](C& z) { return z.VCColl().Count(); }); }
};

}  // namespace

// Each call builds a new wrapper, so two calls for the same engine object give distinct automation
// objects that read and write the same data.
ComPtr<IVastComponent> WrapVastComponent(std::shared_ptr<calc::TVastComponent> component) {
  return New<TVastComponent>(std::move(component));
}

ComPtr<IRelatiefComponent> WrapRelatiefComponent(std::shared_ptr<calc::TRelatiefComponent> component) {
  return New<TRelatiefComponent>(std::move(component));
}

ComPtr<IRelatiefComponenten> WrapRelatiefComponenten(std::shared_ptr<calc::TRelatiefComponenten> collection) {
  return New<TRelatiefComponenten>(std::move(collection));
}

ComPtr<IVasteComponenten> WrapVasteComponenten(std::shared_ptr<calc::TZorbLb> zorb) {
  return New<TVasteComponenten>(std::move(zorb));
}

// Builds the registration entry for the class: its class id, name and description text.
ClassEntry VastComponentClass() {
  return Class<TVastComponent>(kalvor::kVastComponentClassId, "VastComponent", "VasteComponenten Object");
}

ClassEntry RelatiefComponentClass() {
  return Class<TRelatiefComponent>(kalvor::kRelatiefComponentClassId, "RelatiefComponent",
                                   "RelatiefComponent Object");
}

ClassEntry RelatiefComponentenClass() {
  return Class<TRelatiefComponenten>(kalvor::kRelatiefComponentenClassId, "RelatiefComponenten",
                                     "Grondslagen Object");
}

ClassEntry VasteComponentenClass() {
  return Class<TVasteComponenten>(kalvor::kVasteComponentenClassId, "VasteComponenten",
                                  "VasteComponenten Object");
}

}  // namespace tavinor::calc_automation

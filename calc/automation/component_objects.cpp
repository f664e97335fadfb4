// The wrappers of wage components and their collections. They only
// translate: every value lives in the engine object they share.
#include <stdexcept>
#include <string>
#include <utility>

#include "calc/components/relatief_component.h"
#include "calc/automation/kalvor_objects.h"
#include "platform/automation/text.h"

namespace tavinor::calc::automation {
namespace {

using namespace tavinor::automation;

// A wrapper over one engine object of type E, shared with the engine.
// Read and Write run at the boundary: a wrapper without an engine object, or
// an engine failure, gives a failure status with the text as description.
template <class Derived, class E, class... Interfaces>
class Wrapper : public ServerObject<Derived, Interfaces...> {
 public:
  // A default-built wrapper has no engine object, so every Read or Write on it ends in Engine's
  // throw and never touches data.
  Wrapper() = default;
  // Takes a share of the engine object's ownership, so the object stays alive at least as long as
  // this wrapper.
  explicit Wrapper(std::shared_ptr<E> engine) : engine_(std::move(engine)) {}

 protected:
  // Const, yet hands back a writable reference, because a const shared_ptr does not make its
  // target const; each Derived must define kNotBound for the thrown text.
  E& Engine() const {
    if (!engine_) throw std::logic_error(Derived::kNotBound);
    return *engine_;
  }
  // *out = read(engine); on failure *out is left empty.
  template <class T, class F>
  HRESULT Read(T* out, F&& read) {
    // A null out pointer is refused before the engine is reached, so it gives E_POINTER even on a
    // wrapper with no engine object.
    if (!out) return E_POINTER;
    *out = T{};
    // Engine() is called inside the lambda, so its throw for a missing engine object goes through
    // Guard like any engine failure; the lambda's result is converted to T on assignment.
    return this->Guard([&] { *out = read(Engine()); });
  }
  // Changes the shared engine object itself, so every wrapper over the same object sees the change
  // at once.
  template <class F>
  HRESULT Write(F&& write) {
    // Write takes no out pointer, so there is no E_POINTER case here.
    return this->Guard([&] { write(Engine()); });
  }
  // For the members kept for compatibility that hand back no object.
  template <class T>
  static HRESULT NoObject(T** out) {
    // The engine is never consulted, so this succeeds with a null object even on a wrapper with no
    // engine object.
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }

  // Protected, so TRelatiefComponent can build an aliasing pointer from it.
  std::shared_ptr<E> engine_;
};

// The properties a component's description binds to its engine object;
// every read and write runs at the boundary.
#define KALVOR_BIND_FIELD(Name, Type, Access, Target)                                       \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override {                                      \
    return Read(v, [](C& c) { return KALVOR_OUT_##Type(c.Target); });                       \
  }                                                                                         \
  HRESULT put_##Name(KALVOR_TYPE_##Type v) override {                                       \
    return Write([&](C& c) { c.Target = KALVOR_IN_##Type(v); });                            \
  }
// Read-only: Target is called as a method and no put is generated.
#define KALVOR_BIND_RESULT(Name, Type, Access, Target) \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override { return Read(v, [](C& c) { return KALVOR_OUT_##Type(c.Target()); }); }
// Getter calls Target() and setter calls SetTarget(v), passing the value with no
// KALVOR_IN/KALVOR_OUT conversion, unlike the field binding.
#define KALVOR_BIND_ACCESSOR(Name, Type, Access, Target)                                              \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override { return Read(v, [](C& c) { return c.Target(); }); } \
  HRESULT put_##Name(KALVOR_TYPE_##Type v) override { return Write([&](C& c) { c.Set##Target(v); }); }
// Always reads the type's default value, yet still fails on a wrapper with no engine object, since
// Read calls Engine() before the lambda.
#define KALVOR_BIND_ZERO(Name, Type, Access, Target) \
  HRESULT get_##Name(KALVOR_TYPE_##Type* v) override { return Read(v, [](C&) { return KALVOR_TYPE_##Type{}; }); }
// Expands to nothing: such a property's get and put must be written by hand in the class.
#define KALVOR_BIND_CUSTOM(Name, Type, Access, Target)
// Picks the binding by token pasting: a description entry with Binding FIELD expands through
// KALVOR_BIND_FIELD, RESULT through KALVOR_BIND_RESULT, and so on.
#define KALVOR_COMPONENT_PROPERTY(Name, dispid, Type, Access, Binding, Target) \
  KALVOR_BIND_##Binding(Name, Type, Access, Target)

// --- Fixed component -------------------------------------------------------------

class TVastComponent final : public Wrapper<TVastComponent, calc::TVastComponent, IVastComponent> {
 public:
  static constexpr const char* kProgId = "Kalvor.VastComponent";
  // The text Engine throws when this wrapper has no engine object.
  static constexpr const char* kNotBound =
      "Dit VastComponent-object hoort bij geen loonberekening; maak vaste componenten met "
      "AddVasteComponent.";
  using Wrapper::Wrapper;
  using C = calc::TVastComponent;

// Each entry of the included description becomes overrides inside this class, reaching the engine
// through the alias C above.
#define KALVOR_PROPERTY KALVOR_COMPONENT_PROPERTY
#include "calc/automation/interfaces/vast_component.def"

  // Read-only; the engine's value is converted to double on each read.
  HRESULT get_Eindheffing(double* v) override { return Read(v, [](C& c) { return c.Eindheffing().ToDouble(); }); }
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

#define KALVOR_PROPERTY KALVOR_COMPONENT_PROPERTY
#include "calc/automation/interfaces/relatief_component.def"

  // The returned list wrapper counts as one more reference on the component, since the aliasing
  // shared_ptr shares engine_'s control block.
  HRESULT Grondslagen(IRelatiefComponenten** v) override {
    // The base list lives inside its component: share the component's ownership.
    return Read(v, [this](C& c) {
      // Detach hands the wrapper's reference to the caller through *v.
      return WrapRelatiefComponenten(std::shared_ptr<calc::TRelatiefComponenten>(engine_, &c.Grondslagen()))
          .Detach();
    });
  }
  // slnw is passed to the engine unchanged; the engine decides which values it accepts.
  HRESULT slnwWaarde(int32_t slnw, double* v) override { return Read(v, [&](C& c) { return c.slnwWaarde(slnw); }); }
  HRESULT AddLoonSvwGrondslag(IRelatiefComponent** v) override {
    // The engine appends a new base and returns it; Added turns that base into a shared wrapper.
    return Read(v, [](C& c) { return Added(c, c.AddLoonSvwGrondslag()); });
  }
  HRESULT AddGrondslag(IRelatiefComponent** v) override {
    return Read(v, [](C& c) { return Added(c, c.AddGrondslag()); });
  }
  HRESULT AddGrondslagMetParams(int32_t Id, int32_t Groep, double Percentage, IRelatiefComponent** v) override {
    // Id, Groep and Percentage go to the engine's AddgrondslagMetparams as given.
    return Read(v, [&](C& c) { return Added(c, c.AddgrondslagMetparams(Id, Groep, Percentage)); });
  }
  HRESULT StelParametersIn(double Percentage, double Franchise, double Min_Loon, double Max_Loon,
                           double saf) override {
    // Applied in this order within one Write; if SetPercentage throws, Franchise and the later
    // fields keep their old values.
    return Write([&](C& c) {
      c.SetPercentage(Percentage);
      c.Franchise = Franchise;
      c.Min_Loon = Min_Loon;
      c.Max_Loon = Max_Loon;
      c.SalAfhFran = saf;
    });
  }
  // Any nonzero VARIANT_BOOL, including VARIANT_TRUE (-1), counts as true.
  HRESULT AftoppenLoonLbWaarde(double MaxWaarde, VARIANT_BOOL MaxAfronden, int32_t MinusId,
                               int32_t MinusGroep) override {
    return Write(
        [&](C& c) { c.InstellenAftoppingLoonLbWaarde(MaxWaarde, MaxAfronden != 0, MinusId, MinusGroep); });
  }
  HRESULT AddNominaleGrondslag(double waarde, IRelatiefComponent** v) override {
    return Read(v, [&](C& c) {
      calc::TRelatiefComponent& base = c.AddGrondslag();  // percentage 100
      // The base is changed in place in the list before it is wrapped, so the wrapper and later
      // reads of the list see the nominal value.
      base.Nominaal = waarde;
      return Added(c, base);
    });
  }
  // Members kept for compatibility: each reports S_OK with a null object and changes nothing.
  HRESULT Max_Loon_Samengesteld(IRelatiefComponenten** v) override { return NoObject(v); }
  HRESULT Samenstellen_AddLoonSvw(IRelatiefComponent** v) override { return NoObject(v); }
  HRESULT Samenstellen_Add(int32_t, int32_t, double, IRelatiefComponent** v) override { return NoObject(v); }
  HRESULT get_Eindheffing(double* v) override { return Read(v, [](C& c) { return c.Eindheffing().ToDouble(); }); }
  HRESULT AddLoonZvwGrondslag(IRelatiefComponent** v) override {
    // Same pattern as AddLoonSvwGrondslag: append in the engine, then wrap the appended base.
    return Read(v, [](C& c) { return Added(c, c.AddLoonZvwGrondslag()); });
  }

 private:
  // A wrapper around the base just appended to c's base list.
  static IRelatiefComponent* Added(C& c, const calc::TRelatiefComponent& base) {
    // The list is fetched afresh so its current end is checked.
    const calc::TRelatiefComponenten& list = c.Grondslagen();
    // A new base is expected at the end of the list, so the last item is tried first; Count() is
    // at least 1 here because a base was just added.
    std::shared_ptr<calc::TRelatiefComponent> shared = list.SharedItem(list.Count() - 1);
    // If the last item is not the new base, the list is asked for a shared pointer to that exact
    // base instead.
    if (shared.get() != &base) shared = list.Share(base);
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

  HRESULT Add(IRelatiefComponent** v) override { return NoObject(v); }
  // Index goes straight to SharedItem; out-of-range handling and whether the index starts at 0 or
  // 1 are the engine's.
  HRESULT Item(int32_t Index, IRelatiefComponent** v) override {
    return Read(v, [&](C& c) { return WrapRelatiefComponent(c.SharedItem(Index)).Detach(); });
  }
  // Ignores the index and leaves the list unchanged, yet reports success.
  HRESULT Delete(int32_t) override { return S_OK; }
  HRESULT Clear() override { return Write([](C& c) { c.Clear(); }); }
  // No match gives S_OK with a null object rather than a failure status.
  HRESULT ItemId(int32_t Id, int32_t Groep, IRelatiefComponent** v) override {
    return Read(v, [&](C& c) -> IRelatiefComponent* {
      auto found = c.ItemId(Id, Groep);
      return found ? WrapRelatiefComponent(std::move(found)).Detach() : nullptr;
    });
  }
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

  HRESULT Add(IVastComponent** v) override { return NoObject(v); }
  HRESULT Item(int32_t Index, IVastComponent** v) override {
    // The fixed list is reached through VCColl() on every call, so the wrapper always follows the
    // list the TZorbLb object holds at that moment.
    return Read(v, [&](C& z) { return WrapVastComponent(z.VCColl().SharedItem(Index)).Detach(); });
  }
  HRESULT ItemId(int32_t Id, int32_t Groep, IVastComponent** v) override {
    return Read(v, [&](C& z) -> IVastComponent* {
      auto found = z.VCColl().ItemId(Id, Groep);
      return found ? WrapVastComponent(std::move(found)).Detach() : nullptr;
    });
  }
  // Ignores the index and leaves the list unchanged, yet reports success.
  HRESULT Delete(int32_t) override { return S_OK; }
  HRESULT Clear() override { return Write([](C& z) { z.VCColl().Clear(); }); }
  HRESULT get_Count(int32_t* v) override { return Read(v, [](C& z) { return z.VCColl().Count(); }); }
};

}  // namespace

ComPtr<IVastComponent> WrapVastComponent(std::shared_ptr<calc::TVastComponent> component) {
  // The returned ComPtr shares ownership of the component with the engine.
  return New<TVastComponent>(std::move(component));
}

ComPtr<IRelatiefComponent> WrapRelatiefComponent(std::shared_ptr<calc::TRelatiefComponent> component) {
  return New<TRelatiefComponent>(std::move(component));
}

// The collection may be an aliasing pointer into a component, as Grondslagen builds it.
ComPtr<IRelatiefComponenten> WrapRelatiefComponenten(std::shared_ptr<calc::TRelatiefComponenten> collection) {
  return New<TRelatiefComponenten>(std::move(collection));
}

// Wraps the owner of the fixed list, not the list itself.
ComPtr<IVasteComponenten> WrapVasteComponenten(std::shared_ptr<calc::TZorbLb> zorb) {
  return New<TVasteComponenten>(std::move(zorb));
}

ClassEntry VastComponentClass() {
  // Registers the class under its class id with a name and a description.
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

}  // namespace tavinor::calc::automation

// Components and collections through libkalvor.so: new wrappers on every
// call, the collection members, the base-adding methods, failures as
// statuses with error information, and wrappers that outlive their engine
// objects.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>

#include "platform/automation/text.h"
#include "tests/calc/automation/test_support.h"

namespace kalvor_test {
namespace {

using namespace tavinor::automation;

class calc_automation_components : public RegisteredKalvor {
 protected:
  static bool LibraryLoaded() {
    // RTLD_NOLOAD makes dlopen return a handle only when the library is already mapped into the
    // process, and never loads it. The path is made canonical first so it names the same file as
    // the loaded copy. The handle adds a reference to the library, so it is closed at once to
    // leave the load count as it was.
    void* handle = ::dlopen(std::filesystem::canonical(KALVOR_LIBRARY_PATH).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  }
};

// Collections come back as the same object on each call, while each component lookup hands out a
// new wrapper; all the wrappers for one component still read and write that same component.
TEST_F(calc_automation_components, CollectionsAreTheSameObjectsComponentWrappersAreNew) {
  ComPtr<IKalvor> k = NewKalvor();
  ComPtr<IRelatiefComponenten> rel1, rel2;
  ComPtr<IVasteComponenten> vast1, vast2;
  ASSERT_EQ(k->RelComp(rel1.Put()), S_OK);
  ASSERT_EQ(k->RelComp(rel2.Put()), S_OK);
  ASSERT_EQ(k->VastComp(vast1.Put()), S_OK);
  ASSERT_EQ(k->VastComp(vast2.Put()), S_OK);
  // Raw interface pointers are compared, so equality means RelComp and VastComp return the one
  // collection object rather than a fresh wrapper each time.
  EXPECT_EQ(rel1.Get(), rel2.Get());
  EXPECT_EQ(vast1.Get(), vast2.Get());

  ComPtr<IVastComponent> added, item1, item2, byId;
  ASSERT_EQ(k->AddVasteComponent(added.Put()), S_OK);
  ASSERT_EQ(vast1->Item(0, item1.Put()), S_OK);
  ASSERT_EQ(vast1->Item(0, item2.Put()), S_OK);
  // ItemId looks the component up by id and group; the component just added is the first in the
  // calculation and is found as id 1 in group 0.
  ASSERT_EQ(vast1->ItemId(1, 0, byId.Put()), S_OK);
  // Two Item calls for the same index give different pointers, and both differ from the pointer
  // AddVasteComponent returned.
  EXPECT_NE(item1.Get(), item2.Get());
  EXPECT_NE(item1.Get(), added.Get());
  // ... yet all reach the same component.
  ASSERT_EQ(added->put_waarde(1234.5), S_OK);
  double value = 0;
  ASSERT_EQ(byId->get_waarde(&value), S_OK);
  EXPECT_EQ(value, 1234.5);
}

TEST_F(calc_automation_components, ComponentsGetIdsFactorsAndConversions) {
  ComPtr<IKalvor> k = NewKalvor();
  ComPtr<IVastComponent> first, second;
  ASSERT_EQ(k->AddVasteComponent(first.Put()), S_OK);
  // The arguments come back as the factors in the order of the loop below: the 0.5 reads back as
  // LoonLbFactor and the -1 as NettoloonFactor.
  ASSERT_EQ(k->AddVasteComponentMetFactoren(1, 0.5, -1, 2, second.Put()), S_OK);
  ComPtr<IRelatiefComponent> premie;
  ASSERT_EQ(k->AddRelatieveComponentMetFactoren(0, 0, 0, 1, premie.Put()), S_OK);
  int32_t id = 0;
  ASSERT_EQ(second->get_Id(&id), S_OK);
  // Ids are numbered across both kinds of component in one calculation: the second fixed component
  // gets 2 and the relative component after it gets 3.
  EXPECT_EQ(id, 2);
  ASSERT_EQ(premie->get_Id(&id), S_OK);
  EXPECT_EQ(id, 3);
  double value = 0;
  ASSERT_EQ(second->get_LoonLbFactor(&value), S_OK);
  EXPECT_EQ(value, 0.5);
  ASSERT_EQ(second->get_NettoloonFactor(&value), S_OK);
  EXPECT_EQ(value, -1);
  ASSERT_EQ(first->get_LoonSvwFactor(&value), S_OK);
  // Plain AddVasteComponent leaves every factor at 0.
  EXPECT_EQ(value, 0);

  ASSERT_EQ(second->put_AfwijkendBijzonderPct(52), S_OK);
  ASSERT_EQ(second->get_AfwijkendBijzonderPct(&value), S_OK);
  EXPECT_DOUBLE_EQ(value, 52);
  ASSERT_EQ(premie->put_Percentage(5.25), S_OK);
  ASSERT_EQ(premie->get_Percentage(&value), S_OK);
  EXPECT_DOUBLE_EQ(value, 5.25);

  // A salary, a special payment of 1000 taxed at 42 %, and a relative
  // component of 100 (nominal) with a final levy of 20 %.
  for (auto put : {&IVastComponent::put_LoonSvwFactor, &IVastComponent::put_LoonLbFactor,
                   &IVastComponent::put_NettoloonFactor, &IVastComponent::put_WgLastenFactor}) {
    // Each setter is called through a member-function pointer, so one loop sets all four factors
    // of the salary to 1.
    ASSERT_EQ((first.Get()->*put)(1), S_OK);
  }
  ASSERT_EQ(first->put_waarde(3000), S_OK);
  ASSERT_EQ(premie->put_Nominaal(100), S_OK);
  ASSERT_EQ(premie->put_EindheffingPct(20), S_OK);
  ASSERT_EQ(second->put_waarde(1000), S_OK);
  ASSERT_EQ(second->put_ByzCode(2), S_OK);
  ASSERT_EQ(k->put_Einddatum(tavinor::EncodeDate(2011, 6, 30)), S_OK);
  ASSERT_EQ(k->PercentagesBerekenen(), S_OK);
  // PctLbByz is set after PercentagesBerekenen, so the 42 % is the rate in force when ExecuteLB
  // runs.
  ASSERT_EQ(k->put_PctLbByz(42), S_OK);
  VARIANT_BOOL done = 0;
  ASSERT_EQ(k->ExecuteLB(&done), S_OK);
  ASSERT_EQ(premie->get_Premie(&value), S_OK);
  // A nominal of 100 gives a premium of 100, and the final levy of 20 % on it gives 100 × 0.20 =
  // 20.
  EXPECT_EQ(value, 100);
  ASSERT_EQ(premie->get_Eindheffing(&value), S_OK);
  EXPECT_EQ(value, 20);
  // The special payment is taxed at 42 %: Oht reads 0, LoonOht as LoonLb.
  double loon_lb = 0, loon_oht = 0, oht = 1, lb = 0;
  ASSERT_EQ(second->get_LoonLb(&loon_lb), S_OK);
  ASSERT_EQ(second->get_LoonOht(&loon_oht), S_OK);
  ASSERT_EQ(second->get_Oht(&oht), S_OK);
  ASSERT_EQ(second->get_Lb(&lb), S_OK);
  EXPECT_EQ(loon_lb, 1000);
  EXPECT_EQ(loon_oht, loon_lb);
  EXPECT_EQ(oht, 0);
  // The special payment of 1000 at 42 % gives 1000 × 0.42 = 420.
  EXPECT_EQ(lb, 420);
  double normaal = 0, oht_normaal = 1, byz = 0, oht_byz = 1;
  ASSERT_EQ(k->get_LoonLbNormaal(&normaal), S_OK);
  ASSERT_EQ(k->get_LoonOhtNormaal(&oht_normaal), S_OK);
  ASSERT_EQ(k->get_LoonLbByz(&byz), S_OK);
  ASSERT_EQ(k->get_LoonOhtByz(&oht_byz), S_OK);
  // At calculation level the Oht figures equal the Lb figures for both the normal and the special
  // part, and the special part is exactly this component's 1000.
  EXPECT_EQ(oht_normaal, normaal);
  EXPECT_EQ(oht_byz, byz);
  EXPECT_EQ(byz, loon_lb);
}

TEST_F(calc_automation_components, BasesAreAddedAndListed) {
  ComPtr<IKalvor> k = NewKalvor();
  ComPtr<IRelatiefComponent> premie, svw, zvw, params, nominaal, plain;
  ASSERT_EQ(k->AddRelatieveComponent(premie.Put()), S_OK);
  ASSERT_EQ(premie->AddLoonSvwGrondslag(svw.Put()), S_OK);
  ASSERT_EQ(premie->AddLoonZvwGrondslag(zvw.Put()), S_OK);
  ASSERT_EQ(premie->AddGrondslagMetParams(7, 3, 50, params.Put()), S_OK);
  ASSERT_EQ(premie->AddNominaleGrondslag(25, nominaal.Put()), S_OK);
  ASSERT_EQ(premie->AddGrondslag(plain.Put()), S_OK);
  struct Expected {
    IRelatiefComponent* base;
    int32_t id, groep;
    double percentage, nominaal;
  };
  // Svw and Zvw bases get the negative ids -1 and -2 in group -1. AddGrondslagMetParams passes id
  // 7, group 3 and 50 % through unchanged. The nominal and plain bases get id 0, group 0 and 100
  // %.
  const Expected expected[] = {{svw.Get(), -1, -1, 100, 0},
                               {zvw.Get(), -2, -1, 100, 0},
                               {params.Get(), 7, 3, 50, 0},
                               {nominaal.Get(), 0, 0, 100, 25},
                               {plain.Get(), 0, 0, 100, 0}};
  for (const Expected& e : expected) {
    // The starting values differ from every expected value, so a getter that reports S_OK without
    // writing its out value fails the comparison.
    int32_t id = 99, groep = 99;
    double percentage = 0, amount = -1;
    VARIANT_BOOL is_base = 0;
    ASSERT_EQ(e.base->get_Id(&id), S_OK);
    ASSERT_EQ(e.base->get_Groep(&groep), S_OK);
    ASSERT_EQ(e.base->get_Percentage(&percentage), S_OK);
    ASSERT_EQ(e.base->get_Nominaal(&amount), S_OK);
    ASSERT_EQ(e.base->get_GrondslagJn(&is_base), S_OK);
    EXPECT_EQ(id, e.id);
    EXPECT_EQ(groep, e.groep);
    EXPECT_DOUBLE_EQ(percentage, e.percentage);
    EXPECT_EQ(amount, e.nominaal);
    EXPECT_EQ(is_base, VARIANT_TRUE);
  }
  ComPtr<IRelatiefComponenten> bases;
  ASSERT_EQ(premie->Grondslagen(bases.Put()), S_OK);
  int32_t count = 0;
  ASSERT_EQ(bases->get_Count(&count), S_OK);
  EXPECT_EQ(count, 5);
  ComPtr<IRelatiefComponent> found;
  // Lookup matches on id and group: (7, 3) is the parameterised base.
  ASSERT_EQ(bases->ItemId(7, 3, found.Put()), S_OK);
  ASSERT_TRUE(found);
  // No base has id 8 in group 3; the call still returns S_OK and only the null out pointer shows
  // the miss.
  ASSERT_EQ(bases->ItemId(8, 3, found.Put()), S_OK);
  EXPECT_FALSE(found);
  // Bases do not count as components of the calculation.
  ComPtr<IRelatiefComponenten> relatieve;
  ASSERT_EQ(k->RelComp(relatieve.Put()), S_OK);
  ASSERT_EQ(relatieve->get_Count(&count), S_OK);
  // The five bases leave the calculation's own relative collection at its single component.
  EXPECT_EQ(count, 1);

  // The composed-maximum members hand back no object.
  ComPtr<IRelatiefComponenten> none_list;
  ComPtr<IRelatiefComponent> none;
  // Each of these members returns S_OK with a null out pointer.
  EXPECT_EQ(premie->Max_Loon_Samengesteld(none_list.Put()), S_OK);
  EXPECT_FALSE(none_list);
  EXPECT_EQ(premie->Samenstellen_AddLoonSvw(none.Put()), S_OK);
  EXPECT_FALSE(none);
  EXPECT_EQ(premie->Samenstellen_Add(1, 0, 100, none.Put()), S_OK);
  EXPECT_FALSE(none);
  // Recounting shows that the composing calls added no base.
  ASSERT_EQ(premie->Grondslagen(bases.Put()), S_OK);
  ASSERT_EQ(bases->get_Count(&count), S_OK);
  EXPECT_EQ(count, 5);
}

TEST_F(calc_automation_components, CollectionAddAndDeleteDoNothingClearEmpties) {
  ComPtr<IKalvor> k = NewKalvor();
  ComPtr<IRelatiefComponenten> relatieve;
  ComPtr<IVasteComponenten> vaste;
  ASSERT_EQ(k->RelComp(relatieve.Put()), S_OK);
  ASSERT_EQ(k->VastComp(vaste.Put()), S_OK);
  ComPtr<IVastComponent> v;
  ComPtr<IRelatiefComponent> r;
  ASSERT_EQ(k->AddVasteComponent(v.Put()), S_OK);
  ASSERT_EQ(k->AddRelatieveComponent(r.Put()), S_OK);

  // Add succeeds and returns a null out pointer instead of adding anything.
  EXPECT_EQ(vaste->Add(v.Put()), S_OK);
  EXPECT_FALSE(v);
  EXPECT_EQ(relatieve->Add(r.Put()), S_OK);
  EXPECT_FALSE(r);
  // The relative collection also answers for IGrondslagComponenten, the second interface its class
  // lists in the type library.
  ComPtr<IGrondslagComponenten> grondslagen = relatieve.As<IGrondslagComponenten>();
  ASSERT_TRUE(grondslagen);
  EXPECT_EQ(grondslagen->AddGrondslag(r.Put()), S_OK);
  EXPECT_FALSE(r);
  // Delete(0) succeeds on both collections, yet the counts below stay at 1, so nothing is removed.
  EXPECT_EQ(relatieve->Delete(0), S_OK);
  EXPECT_EQ(vaste->Delete(0), S_OK);
  int32_t count = 0;
  ASSERT_EQ(relatieve->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(vaste->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);

  // Only Clear actually empties a collection, bringing both counts to 0.
  ASSERT_EQ(relatieve->Clear(), S_OK);
  ASSERT_EQ(vaste->Clear(), S_OK);
  ASSERT_EQ(relatieve->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(vaste->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
}

// A failing member returns the failure status, leaves error information
// with the exception text, and hands back an empty out value.
TEST_F(calc_automation_components, FailuresAreStatusesWithTheExceptionText) {
  // A fresh object has no messages, so index 0 is out of range.
  ComPtr<IKalvor> k = NewKalvor();
  // The out string starts non-null so that the null check below proves the failing call cleared
  // it.
  Bstr line(std::string_view("old"));
  EXPECT_EQ(k->get_MeldingItem(0, line.Put()), E_UNEXPECTED);
  EXPECT_EQ(line.Get(), nullptr);
  const auto info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "Lijstindex valt buiten bereik (0)");
  // The error source is the ProgID of the class whose member failed.
  EXPECT_EQ(info->source, "Kalvor.Kalvor");

  ComPtr<IVasteComponenten> vaste;
  ASSERT_EQ(k->VastComp(vaste.Put()), S_OK);
  ComPtr<IVastComponent> item;
  EXPECT_EQ(vaste->Item(0, item.Put()), E_UNEXPECTED);
  EXPECT_FALSE(item);
  // A failing collection member leaves the same kind of error text as the calculation object does.
  EXPECT_EQ(ErrorDescription(), "Lijstindex valt buiten bereik (0)");

  // Late bound, the same failure reaches the client as an exception.
  VARIANT index;
  VariantInit(&index);
  // A VT_I4 index of -1 goes in, and the error text below repeats it.
  index.vt = VT_I4;
  index.lVal = -1;
  VARIANT result;
  VariantInit(&result);
  // The lowercase name still reaches MeldingItem. Through Invoke the failure comes back as
  // DISP_E_EXCEPTION, and the original E_UNEXPECTED is kept in the exception's scode.
  EXPECT_EQ(InvokeByName(k.Get(), "meldingitem", DISPATCH_PROPERTYGET, &index, 1, &result), DISP_E_EXCEPTION);
  const auto late = TakeErrorInfo();
  ASSERT_TRUE(late);
  EXPECT_EQ(late->description, "Lijstindex valt buiten bereik (-1)");
  EXPECT_EQ(late->scode, E_UNEXPECTED);
  EXPECT_EQ(result.vt, VT_EMPTY);

  // A split that is no amount fails rather than storing nonsense.
  EXPECT_EQ(k->put_Salarysplit(std::nan("")), E_UNEXPECTED);
  EXPECT_FALSE(ErrorDescription().empty());
  double split = -1;
  ASSERT_EQ(k->get_Salarysplit(&split), S_OK);
  // The stored split is still the initial 0, not NaN, so the refused value was never stored.
  EXPECT_EQ(split, 0);
}

TEST_F(calc_automation_components, WrappersMadeByClassIdFailCleanly) {
  // An object created from its ProgID belongs to no calculation, so its members fail with
  // E_UNEXPECTED.
  ComPtr<IVastComponent> vast = Create<IVastComponent>("Kalvor.VastComponent");
  double value = 5;
  EXPECT_EQ(vast->get_waarde(&value), E_UNEXPECTED);
  // The out value was 5 before the call; the 0 shows that a failure zeroes a double out value.
  EXPECT_EQ(value, 0);
  EXPECT_NE(ErrorDescription().find("hoort bij geen loonberekening"), std::string::npos);
  EXPECT_EQ(vast->put_Naam(Bstr("x").Get()), E_UNEXPECTED);

  ComPtr<IRelatiefComponent> rel = Create<IRelatiefComponent>("Kalvor.RelatiefComponent");
  ComPtr<IRelatiefComponent> base;
  EXPECT_EQ(rel->AddGrondslag(base.Put()), E_UNEXPECTED);
  EXPECT_FALSE(base);
  // The source names the class of the object that failed, not the calculation class.
  EXPECT_EQ(ErrorSource(), "Kalvor.RelatiefComponent");

  ComPtr<IRelatiefComponenten> list = Create<IRelatiefComponenten>("Kalvor.RelatiefComponenten");
  int32_t count = 3;
  // A collection created on its own fails both reading and Clear.
  EXPECT_EQ(list->get_Count(&count), E_UNEXPECTED);
  EXPECT_EQ(list->Clear(), E_UNEXPECTED);
  ComPtr<IVasteComponenten> vaste = Create<IVasteComponenten>("Kalvor.VasteComponenten");
  ComPtr<IVastComponent> item;
  EXPECT_EQ(vaste->Item(0, item.Put()), E_UNEXPECTED);
  EXPECT_EQ(vaste->Add(item.Put()), S_OK);  // the compatibility member needs nothing
  // Add returns success with a null out pointer even on an object that belongs to no calculation.
  EXPECT_FALSE(item);
}

// Wrappers keep their engine objects: after Clear and after the calculation
// object is released they still read the last values; once every object is
// released the library can be unloaded.
TEST_F(calc_automation_components, WrappersOutliveTheirEngineObjects) {
  // The wrappers are declared outside the block so they outlive the calculation object released at
  // its end.
  ComPtr<IVastComponent> salaris;
  ComPtr<IRelatiefComponent> premie;
  ComPtr<IRelatiefComponenten> bases, relatieve;
  ComPtr<IVasteComponenten> vaste;
  {
    ComPtr<IKalvor> k = NewKalvor();
    ASSERT_EQ(k->put_Einddatum(tavinor::EncodeDate(2011, 6, 30)), S_OK);
    ASSERT_EQ(k->AddVasteComponentMetFactoren(1, 1, 1, 1, salaris.Put()), S_OK);
    ASSERT_EQ(salaris->put_waarde(2500), S_OK);
    ASSERT_EQ(salaris->put_Naam(Bstr("Salaris").Get()), S_OK);
    ASSERT_EQ(k->AddRelatieveComponentMetFactoren(0, 0, 0, 1, premie.Put()), S_OK);
    ComPtr<IRelatiefComponent> base;
    ASSERT_EQ(premie->put_Percentage(10), S_OK);
    // The base with id 1 in group 0 is the salary, the first component in the calculation, taken
    // at 100 %.
    ASSERT_EQ(premie->AddGrondslagMetParams(1, 0, 100, base.Put()), S_OK);
    ASSERT_EQ(premie->Grondslagen(bases.Put()), S_OK);
    ASSERT_EQ(k->RelComp(relatieve.Put()), S_OK);
    ASSERT_EQ(k->VastComp(vaste.Put()), S_OK);
    ASSERT_EQ(k->PercentagesBerekenen(), S_OK);
    VARIANT_BOOL done = 0;
    ASSERT_EQ(k->ExecuteLB(&done), S_OK);
    // Cleared out of the calculation: the wrappers keep the components.
    ASSERT_EQ(relatieve->Clear(), S_OK);
    ASSERT_EQ(vaste->Clear(), S_OK);
  }
  double value = 0;
  ASSERT_EQ(salaris->get_BrutoWaarde(&value), S_OK);
  EXPECT_EQ(value, 2500);
  Bstr naam;
  ASSERT_EQ(salaris->get_Naam(naam.Put()), S_OK);
  EXPECT_EQ(naam.Utf8(), "Salaris");
  ASSERT_EQ(premie->get_Premie(&value), S_OK);
  // The premium is 10 % of the salary base: 2500 × 0.10 = 250, still readable after the
  // calculation is gone.
  EXPECT_EQ(value, 250);
  ASSERT_EQ(premie->put_Percentage(20), S_OK);  // writes still land, in the detached component
  ComPtr<IRelatiefComponent> more;
  // Adding a base still works on the detached component.
  ASSERT_EQ(premie->AddLoonSvwGrondslag(more.Put()), S_OK);
  int32_t count = 0;
  ASSERT_EQ(bases->get_Count(&count), S_OK);
  // The bases collection fetched earlier now counts the new base too, so it reflects the
  // component's current bases, not a snapshot.
  EXPECT_EQ(count, 2);
  // The collections outlive their calculation object too.
  ASSERT_EQ(relatieve->get_Count(&count), S_OK);
  // The collections were cleared, so they read 0 even without their calculation.
  EXPECT_EQ(count, 0);
  ASSERT_EQ(vaste->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);

  // While any wrapper is held, the library stays loaded.
  EXPECT_TRUE(LibraryLoaded());
  // Detach hands each reference over so that the ComPtr destructors do not release it a second
  // time; each one is released exactly once here.
  for (auto* release : {static_cast<IUnknown*>(salaris.Detach()), static_cast<IUnknown*>(premie.Detach()),
                        static_cast<IUnknown*>(bases.Detach()), static_cast<IUnknown*>(relatieve.Detach()),
                        static_cast<IUnknown*>(vaste.Detach()), static_cast<IUnknown*>(more.Detach())}) {
    release->Release();
  }
  // With no objects left, exactly one library is freed, and the dlopen check confirms it is no
  // longer mapped.
  EXPECT_EQ(FreeUnusedLibraries(), 1u);
  EXPECT_FALSE(LibraryLoaded());
}

}  // namespace
}  // namespace kalvor_test

// Wrappers that outlive their engine objects, under AddressSanitizer: a
// read or write through a wrapper after Clear, after the calculation object
// was released, or of a base list whose component is gone, must touch only
// live memory. Built with -fsanitize=address (the wrapper code included),
// so any use of freed memory aborts the test.
#include <gtest/gtest.h>

#include "calc/automation/kalvor_objects.h"
#include "platform/automation/text.h"
#include "platform/values/automation_date.h"

#if !defined(__SANITIZE_ADDRESS__)
#error "this test is meant to run under AddressSanitizer"
#endif

namespace {

using namespace tavinor::automation;
using tavinor::calc::automation::NewKalvor;

struct Payslip {
  ComPtr<IKalvor> k = NewKalvor();
  ComPtr<IVastComponent> salaris;
  ComPtr<IRelatiefComponent> premie;
  ComPtr<IRelatiefComponent> base;
  ComPtr<IRelatiefComponenten> bases;
  ComPtr<IRelatiefComponenten> relatieve;
  ComPtr<IVasteComponenten> vaste;

  Payslip() {
    EXPECT_EQ(k->put_Einddatum(tavinor::EncodeDate(2011, 6, 30)), S_OK);
    EXPECT_EQ(k->AddVasteComponentMetFactoren(1, 1, 1, 1, salaris.Put()), S_OK);
    EXPECT_EQ(salaris->put_waarde(2000), S_OK);
    EXPECT_EQ(k->AddRelatieveComponentMetFactoren(0, 0, 0, 1, premie.Put()), S_OK);
    EXPECT_EQ(premie->put_Percentage(10), S_OK);
    EXPECT_EQ(premie->AddGrondslagMetParams(1, 0, 100, base.Put()), S_OK);
    EXPECT_EQ(premie->Grondslagen(bases.Put()), S_OK);
    EXPECT_EQ(k->RelComp(relatieve.Put()), S_OK);
    EXPECT_EQ(k->VastComp(vaste.Put()), S_OK);
    EXPECT_EQ(k->PercentagesBerekenen(), S_OK);
    VARIANT_BOOL done = 0;
    EXPECT_EQ(k->ExecuteLB(&done), S_OK);
  }

  // Every wrapper read and written once more.
  void UseAll() {
    double value = 0;
    int32_t count = 0;
    Bstr naam;
    EXPECT_EQ(salaris->get_BrutoWaarde(&value), S_OK);
    EXPECT_EQ(salaris->get_Eindheffing(&value), S_OK);
    EXPECT_EQ(salaris->get_LoonSvwWaarde(&value), S_OK);
    EXPECT_EQ(salaris->put_Naam(Bstr("Salaris").Get()), S_OK);
    EXPECT_EQ(salaris->get_Naam(naam.Put()), S_OK);
    EXPECT_EQ(premie->get_Premie(&value), S_OK);
    EXPECT_EQ(premie->get_GrondslagExclNominaal(&value), S_OK);
    EXPECT_EQ(premie->get_LoonLbWaarde(&value), S_OK);
    EXPECT_EQ(premie->slnwWaarde(4, &value), S_OK);
    ComPtr<IRelatiefComponent> more;
    EXPECT_EQ(premie->AddNominaleGrondslag(5, more.Put()), S_OK);
    EXPECT_EQ(base->get_Id(&count), S_OK);
    EXPECT_EQ(bases->get_Count(&count), S_OK);
    ComPtr<IRelatiefComponent> item;
    EXPECT_EQ(bases->Item(0, item.Put()), S_OK);
    EXPECT_EQ(relatieve->get_Count(&count), S_OK);
    EXPECT_EQ(vaste->get_Count(&count), S_OK);
  }
};

TEST(calc_automation_lifetime_asan, WrappersAfterClear) {
  Payslip p;
  ASSERT_EQ(p.relatieve->Clear(), S_OK);
  ASSERT_EQ(p.vaste->Clear(), S_OK);
  p.UseAll();
  double value = 0;
  ASSERT_EQ(p.premie->get_Premie(&value), S_OK);
  EXPECT_EQ(value, 200);
  VARIANT_BOOL done = 0;
  EXPECT_EQ(p.k->ExecuteLB(&done), S_OK);  // a run without the cleared components
  p.UseAll();
}

TEST(calc_automation_lifetime_asan, WrappersAfterTheCalculationObjectIsReleased) {
  Payslip p;
  p.k.Reset();
  p.UseAll();
  ASSERT_EQ(p.relatieve->Clear(), S_OK);
  p.UseAll();
}

TEST(calc_automation_lifetime_asan, BaseListAfterItsComponentIsGone) {
  Payslip p;
  ASSERT_EQ(p.relatieve->Clear(), S_OK);
  p.premie.Reset();
  p.k.Reset();
  int32_t count = 0;
  ASSERT_EQ(p.bases->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(p.bases->Clear(), S_OK);
  double value = 0;
  ASSERT_EQ(p.base->get_Percentage(&value), S_OK);  // the base itself lives on in its wrapper
  EXPECT_DOUBLE_EQ(value, 100);
}

}  // namespace

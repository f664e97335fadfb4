// The calculation object through its interface: each property reaches its
// engine field with the interface's conversions, the retained members do
// nothing, results are the engine's, and a payslip entered early bound
// through libkalvor.so gives what the engine computes directly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/automation/kalvor_objects.h"
#include "platform/automation/text.h"
#include "platform/ui/message_service.h"
#include "platform/values/automation_date.h"
#include "tests/calc/automation/test_support.h"

namespace kalvor_test {
namespace {

using namespace tavinor::automation;
using tavinor::EncodeDate;
using tavinor::calc::TZorbLb;

// Pairs an engine with an interface object built over the same shared instance, so a test can
// write through the interface and then inspect the engine's own fields. The engine member is
// declared first because members are initialised in declaration order, and the interface object
// needs the engine when it is created.
struct InProcess {
  std::shared_ptr<TZorbLb> zorb = std::make_shared<TZorbLb>();
  ComPtr<IKalvor> kalvor = tavinor::calc::automation::NewKalvor(zorb);
};

// Each writable property, written by name, lands in its own engine field
// and reads back.
TEST(calc_automation_kalvor, WritablePropertiesReachTheirEngineFields) {
  using Field = std::function<double(const TZorbLb&)>;
  // One row per writable property. The name is used for writing and reading by name. The value
  // carries the variant type the property expects. The field reads the engine member as a double,
  // so ints, dates, booleans and the fixed-point split can all be compared the same way.
  struct Row {
    const char* name;
    Variant value;
    Field field;
  };
  // Each row pairs an interface name with the engine member it must reach, and several names
  // differ from that member (MinLoon23Maand lands in Min23Loon, AfKinderKosten in AfKinderTotaal),
  // so a property wired to a wrong member fails.
  const Row rows[] = {
      {"Tijdvak", int32_t{4}, [](const TZorbLb& z) { return z.Tijdvak; }},
      {"Tabelkleur", int32_t{1}, [](const TZorbLb& z) { return z.Tabelkleur; }},
      {"Einddatum", DateValue{EncodeDate(2011, 5, 31)}, [](const TZorbLb& z) { return z.Einddatum(); }},
      {"Geboortedatum", DateValue{EncodeDate(1980, 2, 29)}, [](const TZorbLb& z) { return z.GeboorteDatum; }},
      {"Tariefgroep", int32_t{2}, [](const TZorbLb& z) { return z.Tariefgroep; }},
      {"Jaarloon", 41000.5, [](const TZorbLb& z) { return z.Jaarloon; }},
      {"Herleiding", int32_t{12}, [](const TZorbLb& z) { return z.Herleiding; }},
      {"DagenSvw", 21.5, [](const TZorbLb& z) { return z.DagenSvw; }},
      {"AfLaagJn", true, [](const TZorbLb& z) { return z.AfLaagJn; }},
      {"AfWerkJn", true, [](const TZorbLb& z) { return z.AfWerkJn; }},
      {"AfSchoolJn", true, [](const TZorbLb& z) { return z.AfSchoolJn; }},
      {"UrenPwk", 32.5, [](const TZorbLb& z) { return z.UrenPwk; }},
      {"MinLoon23Maand", 1435.2, [](const TZorbLb& z) { return z.Min23Loon; }},
      {"AfKinderKosten", 120.0, [](const TZorbLb& z) { return z.AfKinderTotaal; }},
      {"AfKinderWaarde", 36.0, [](const TZorbLb& z) { return z.AfKinderWaarde(); }},
      {"AfOverig", 15.0, [](const TZorbLb& z) { return z.AfOverig; }},
      {"AfAfwijkendLoonLb", 2100.0, [](const TZorbLb& z) { return z.AfdrachtAfwijkendLoonLB; }},
      {"PctEhEnkel", 30.0, [](const TZorbLb& z) { return z.EhEnkelPct(); }},
      {"PctEhBruto", 42.86, [](const TZorbLb& z) { return z.EhBrutoPct(); }},
      {"PctLbByz", 42.0, [](const TZorbLb& z) { return z.ByzLbPct(); }},
      {"MaxUrenPwk", 40.0, [](const TZorbLb& z) { return z.MaxUrenpwk; }},
      {"ZfwJn", true, [](const TZorbLb& z) { return z.ZfwJn; }},
      {"CumulSpaarWinst", 600.0, [](const TZorbLb& z) { return z.CumulSpaarwinst; }},
      {"AfWerk98Jn", true, [](const TZorbLb& z) { return z.AfdrachtWerk311298; }},
      {"AfWerk50plus", true, [](const TZorbLb& z) { return z.AfdrachtWerk50plus; }},
      {"AfSchool25GrensJn", true, [](const TZorbLb& z) { return z.AfdrachtSchool25GrensJn; }},
      {"AnoniemJn", true, [](const TZorbLb& z) { return z.AnoniemJn; }},
      {"LbPhPerc", 52.0, [](const TZorbLb& z) { return z.LbPhPerc; }},
      {"CumLoonLb", 4500.0, [](const TZorbLb& z) { return z.CumulLoonLb; }},
      {"CumLb", 300.0, [](const TZorbLb& z) { return z.CumulLb; }},
      {"IsArtiest", true, [](const TZorbLb& z) { return z.ArtiestJn; }},
      {"Vakantiebonnen", int32_t{2}, [](const TZorbLb& z) { return z.Vakantiebonnen; }},
      {"WajongKorting", true, [](const TZorbLb& z) { return z.WaJongKorting; }},
      {"AfSchoolKorting", true, [](const TZorbLb& z) { return z.AfdrachtSchoolKorting; }},
      {"AfZeevaart", int32_t{2}, [](const TZorbLb& z) { return z.AfdrachtZeevaart; }},
      {"AfZeevaartWaarde", 77.0, [](const TZorbLb& z) { return z.AfdrachtZeevaartWaarde(); }},
      {"UrenGewerktIvmFranchises", 160.0, [](const TZorbLb& z) { return z.UrenGewerktIvmFranchises; }},
      {"AfKinderCumKosten", 480.0, [](const TZorbLb& z) { return z.AfKinderCumKosten; }},
      {"AfSchoolCombi", true, [](const TZorbLb& z) { return z.AfdrachtSchoolCombi; }},
      {"CumAk", 250.0, [](const TZorbLb& z) { return z.CumulAk; }},
      {"AfSchoolStage", true, [](const TZorbLb& z) { return z.AfdrachtSchoolStage; }},
      {"Llvkorting", 12.5, [](const TZorbLb& z) { return z.llvkorting; }},
      {"AfSchoolCombiStage", true, [](const TZorbLb& z) { return z.AfdrachtSchoolCombiStage; }},
      {"DagenWerk", 19.0, [](const TZorbLb& z) { return z.DagenWerk; }},
      {"Salarysplit", 0.25, [](const TZorbLb& z) { return z.Salarysplit.ToDouble(); }},
  };
  // Each property is checked on its own: the engine field, then the value read back.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InProcess k;  // a fresh object: a value in the wrong field is seen as missing
    Put(k.kalvor.Get(), row.name, row.value);
    // A written boolean must leave the engine flag true, which the double-returning field gives as
    // 1.0; other values are expected as their own number, e.g. Salarysplit 0.25 as 0.25.
    const double expected = row.value.type() == VT_BOOL ? 1.0 : row.value.ToDouble();
    EXPECT_EQ(row.field(*k.zorb), expected);
    // Reading back checks the variant type as well as the number, so a property that stores
    // correctly but reports another type still fails.
    const Variant back = Get(k.kalvor.Get(), row.name);
    EXPECT_EQ(back.type(), row.value.type());
    EXPECT_EQ(back.ToDouble(), row.value.ToDouble());
  }
}

// Any non-zero VARIANT_BOOL written must set the engine flag and read back as VARIANT_TRUE; only
// zero reads back as VARIANT_FALSE.
TEST(calc_automation_kalvor, BooleansAreMinusOneAndAnyNonZeroValueIsTrue) {
  InProcess k;
  VARIANT_BOOL value = 0;
  // The values are 1, the standard true value -1, and 0x40, which sets neither the low bit nor the
  // sign.
  for (const VARIANT_BOOL written : {VARIANT_BOOL{1}, VARIANT_BOOL{-1}, VARIANT_BOOL{0x40}}) {
    ASSERT_EQ(k.kalvor->put_AfLaagJn(written), S_OK);
    EXPECT_TRUE(k.zorb->AfLaagJn);
    ASSERT_EQ(k.kalvor->get_AfLaagJn(&value), S_OK);
    EXPECT_EQ(value, VARIANT_TRUE);
  }
  // Writing zero after a true value must clear the flag, so the flag can be switched back off.
  ASSERT_EQ(k.kalvor->put_AfLaagJn(0), S_OK);
  ASSERT_EQ(k.kalvor->get_AfLaagJn(&value), S_OK);
  EXPECT_EQ(value, VARIANT_FALSE);
}

// Salarysplit keeps four decimals, and the byz percentage is held in percent rather than as a
// fraction.
TEST(calc_automation_kalvor, SalarysplitIsHeldToFourDecimalsAndPercentagesInPercent) {
  InProcess k;
  double value = 0;
  ASSERT_EQ(k.kalvor->put_Salarysplit(0.33333), S_OK);
  // 0.33333 is stored as the raw count 3333, four decimals, so the fifth digit is dropped.
  EXPECT_EQ(k.zorb->Salarysplit.raw(), 3333);
  ASSERT_EQ(k.kalvor->get_Salarysplit(&value), S_OK);
  // An exact comparison: the getter must turn raw 3333 back into exactly the double 0.3333.
  EXPECT_EQ(value, 0.3333);

  ASSERT_EQ(k.kalvor->put_PctLbByz(42), S_OK);
  // The engine keeps 42, not 0.42. The division is compared with EXPECT_DOUBLE_EQ because 42/100
  // need not be exactly 0.42 as a double.
  EXPECT_DOUBLE_EQ(k.zorb->ByzLbPct() / 100, 0.42);
  ASSERT_EQ(k.kalvor->get_PctLbByz(&value), S_OK);
  EXPECT_DOUBLE_EQ(value, 42);
}

TEST(calc_automation_kalvor, RetainedMembersReadZeroOrLeaveTheOutValueAndIgnoreWrites) {
  InProcess k;
  // A plain pointer, so that member-function pointers can be applied to the object below.
  IKalvor* i = k.kalvor.Get();
  // Written, then read: these read 0 whatever was written.
  ASSERT_EQ(i->put_OhtType(3), S_OK);
  ASSERT_EQ(i->put_CumulOht(500), S_OK);
  ASSERT_EQ(i->put_PctOhtByz(30), S_OK);
  ASSERT_EQ(i->put_CumulPremieSpaar(10), S_OK);
  ASSERT_EQ(i->put_CumulPremieSpaarWg(10), S_OK);
  ASSERT_EQ(i->put_KleineBanenRegelingToegepast(VARIANT_TRUE), S_OK);
  // The writes above must not reach the engine: its total stays 0 and its flag stays false.
  EXPECT_EQ(k.zorb->CumulOht, 0);
  EXPECT_FALSE(k.zorb->KleineBanenRegelingToegepast());
  // Starts at 7 so that a getter that left it alone would fail; the getter must actively write 0.
  int32_t whole = 7;
  ASSERT_EQ(i->get_OhtType(&whole), S_OK);
  EXPECT_EQ(whole, 0);
  // Starts true for the same reason: the getter must overwrite it with false.
  VARIANT_BOOL flag = VARIANT_TRUE;
  ASSERT_EQ(i->get_KleineBanenRegelingToegepast(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  using Getter = HRESULT (IKalvor::*)(double*);
  // Every getter here has the signature double* → HRESULT, so one loop can check them all through
  // member pointers.
  for (const Getter zero : {&IKalvor::get_CumulOht, &IKalvor::get_PctOhtByz, &IKalvor::get_CumulPremieSpaar,
                            &IKalvor::get_CumulPremieSpaarWg, &IKalvor::get_OhtNormaal, &IKalvor::get_OhtByz,
                            &IKalvor::get_EhWinstdeling, &IKalvor::EhSpaarPremie}) {
    // 99 is a sentinel, so an output left untouched cannot pass as zero.
    double value = 99;
    ASSERT_EQ((i->*zero)(&value), S_OK);
    EXPECT_EQ(value, 0);
  }
  // These leave the caller's value as it was.
  ASSERT_EQ(i->put_AfKinderEb(40), S_OK);
  // Writing AfKinderEb leaves the engine's field at 0.
  EXPECT_EQ(k.zorb->AfKinderEb, 0);
  // These getters succeed but must not write their output, so 99 must still be there afterwards.
  for (const Getter untouched : {&IKalvor::get_AfDoorWaarde, &IKalvor::get_AfDoorgrens, &IKalvor::get_AfKinderEb,
                                 &IKalvor::get_AfOuderGrens, &IKalvor::get_AfOuderWaarde}) {
    double value = 99;
    ASSERT_EQ((i->*untouched)(&value), S_OK);
    EXPECT_EQ(value, 99);
  }
  // auto deduces a member pointer that takes VARIANT_BOOL*. The sentinel 5 is neither VARIANT_TRUE
  // nor VARIANT_FALSE, so any write would show.
  for (const auto untouched : {&IKalvor::get_AfDoorJn, &IKalvor::get_AfOuderJn}) {
    VARIANT_BOOL value = 5;
    ASSERT_EQ((i->*untouched)(&value), S_OK);
    EXPECT_EQ(value, 5);
  }
  int32_t version = 0;
  ASSERT_EQ(i->get_Versie(&version), S_OK);
  // The version reads as the fixed number 201201.
  EXPECT_EQ(version, 201201);
}

// Results read through the interface are the engine's, under their
// interface names.
TEST(calc_automation_kalvor, ResultsAreTheEngines) {
  InProcess k;
  // The engine is filled and calculated before the rows are built, so each row captures a final
  // result.
  BuildExamplePayslip(*k.zorb);
  struct Row {
    const char* name;
    double engine;
  };
  const TZorbLb& z = *k.zorb;
  // The expected values are taken once, when the table is built. LoonOhtNormaal and LoonOhtByz
  // must give the same values as LoonLbNormaal and LoonLbByz.
  const Row rows[] = {
      {"LoonSvw", z.LoonSvw()},
      {"LoonOhtNormaal", z.LoonLbNormaal()},
      {"LoonOhtByz", z.LoonLbByz()},
      {"LoonLbNormaal", z.LoonLbNormaal()},
      {"LbNormaal", z.LbNormaal()},
      {"LoonLbByz", z.LoonLbByz()},
      {"LbByz", z.LbByz()},
      {"AfLaagWaarde", z.AfLaagWaarde()},
      {"AfWerkWaarde", z.AfWerkWaarde()},
      {"AfSchoolWaarde", z.AfSchoolWaarde()},
      {"Nettoloon", z.Nettoloon()},
      {"WgLasten", z.Wglasten()},
      {"Minimumloon", z.Minimumloon()},
      {"Brutoloon", z.Brutoloon()},
      {"EhSpaarloon", z.EhSpaarloon().ToDouble()},
      {"AfLaagGrens", z.AfLaagGrens()},
      {"AfWerkGrens", z.AfWerkGrens()},
      {"AfSchoolGrens", z.AfSchoolGrens()},
      {"Tijdfactor", z.Tijdfactor()},
      {"Arbeidskorting", z.Arbeidskorting()},
      {"LoonZvw", z.ZvwLoon()},
      {"BepaalWaardeVanId", z.BepaalWaardeVanId(3, 0, -1)},
  };
  // A positive net pay shows the payslip was actually calculated, so the exact equalities below
  // cannot pass as zero against zero.
  ASSERT_GT(z.Nettoloon(), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // BepaalWaardeVanId is a method called with two arguments; the rest are properties read by
    // name. Its engine value was computed with a third argument of -1, so the interface must
    // supply that itself.
    const Variant value = std::string(row.name) == "BepaalWaardeVanId"
                              ? Call(k.kalvor.Get(), row.name, {int32_t{3}, int32_t{0}})
                              : Get(k.kalvor.Get(), row.name);
    // Exact equality: the interface may not round or convert the engine's result.
    EXPECT_EQ(value.ToDouble(), row.engine);
  }
}

// The library tests use the RegisteredKalvor fixture, which supplies NewKalvor() and folder_ used
// below.
class calc_automation_kalvor_library : public RegisteredKalvor {};

// The sample payslip entered early bound through libkalvor.so gives, to the
// last bit, what the engine computes on its own.
TEST_F(calc_automation_kalvor_library, EarlyBoundPayslipEqualsTheEngine) {
  ComPtr<IKalvor> k = NewKalvor();
  ASSERT_TRUE(k);
  ASSERT_EQ(k->put_Tijdvak(3), S_OK);
  ASSERT_EQ(k->put_Einddatum(EncodeDate(2011, 6, 30)), S_OK);
  ASSERT_EQ(k->put_Geboortedatum(EncodeDate(1975, 4, 12)), S_OK);
  ASSERT_EQ(k->put_Tariefgroep(1), S_OK);
  ASSERT_EQ(k->put_DagenSvw(21.75), S_OK);
  ASSERT_EQ(k->put_Jaarloon(36000), S_OK);
  ASSERT_EQ(k->put_UrenPwk(38), S_OK);
  ComPtr<IVastComponent> salaris;
  // The new component comes back through the out pointer and is then named and given its value.
  ASSERT_EQ(k->AddVasteComponentMetFactoren(1, 1, 1, 1, salaris.Put()), S_OK);
  ASSERT_EQ(salaris->put_Naam(Bstr("Salaris").Get()), S_OK);
  ASSERT_EQ(salaris->put_waarde(3000), S_OK);
  // base only receives the returned grondslag objects; the test never reads them.
  ComPtr<IRelatiefComponent> vakantiegeld, pensioen, zvw, base;
  ASSERT_EQ(k->AddRelatieveComponentMetFactoren(1, 1, 1, 1, vakantiegeld.Put()), S_OK);
  ASSERT_EQ(vakantiegeld->put_Percentage(8), S_OK);
  ASSERT_EQ(vakantiegeld->AddGrondslagMetParams(1, 0, 100, base.Put()), S_OK);
  ASSERT_EQ(k->AddRelatieveComponentMetFactoren(-1, -1, -1, 0, pensioen.Put()), S_OK);
  ASSERT_EQ(pensioen->StelParametersIn(5.5, 13500, 0, 49000, 0), S_OK);
  ASSERT_EQ(pensioen->AddGrondslagMetParams(1, 0, 100, base.Put()), S_OK);
  ASSERT_EQ(pensioen->AddGrondslagMetParams(2, 0, 100, base.Put()), S_OK);
  ASSERT_EQ(k->AddRelatieveComponentMetFactoren(0, 1, 0, 1, zvw.Put()), S_OK);
  ASSERT_EQ(zvw->put_Percentage(7.75), S_OK);
  ASSERT_EQ(zvw->put_Max_Loon(33427), S_OK);
  ASSERT_EQ(zvw->AddLoonZvwGrondslag(base.Put()), S_OK);
  // The percentages are calculated before the run, because ExecuteLB without this step shows a
  // warning box (see the test further down).
  ASSERT_EQ(k->PercentagesBerekenen(), S_OK);
  VARIANT_BOOL done = 0;
  ASSERT_EQ(k->ExecuteLB(&done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);

  // A separate engine built by BuildExamplePayslip must match, bit for bit, the payslip entered
  // step by step above through the library.
  TZorbLb engine;
  BuildExamplePayslip(engine);
  double value = 0;
  ASSERT_EQ(k->get_LbNormaal(&value), S_OK);
  EXPECT_EQ(value, engine.LbNormaal());
  ASSERT_EQ(k->get_Nettoloon(&value), S_OK);
  EXPECT_EQ(value, engine.Nettoloon());
  ASSERT_EQ(k->get_WgLasten(&value), S_OK);
  EXPECT_EQ(value, engine.Wglasten());
  ASSERT_EQ(k->get_LoonZvw(&value), S_OK);
  EXPECT_EQ(value, engine.ZvwLoon());
  ASSERT_EQ(k->get_Arbeidskorting(&value), S_OK);
  EXPECT_EQ(value, engine.Arbeidskorting());
  ASSERT_EQ(pensioen->get_Premie(&value), S_OK);
  EXPECT_EQ(value, engine.RCColl().Item(1).Premie());
  ASSERT_EQ(zvw->get_Premie(&value), S_OK);
  EXPECT_EQ(value, engine.RCColl().Item(2).Premie());
  // The premium must be non-zero, so the equality above is not between two zeros.
  EXPECT_GT(value, 0);
}

TEST_F(calc_automation_kalvor_library, EndDateOutOfRangeIsBroughtIntoRangeWithABox) {
  // Records every message box shown while it is alive, in order.
  tavinor::ui::RecordingHandler boxes;
  ComPtr<IKalvor> k = NewKalvor();
  DATE end = 0;
  ASSERT_EQ(k->put_Einddatum(EncodeDate(2013, 3, 15)), S_OK);
  ASSERT_EQ(k->get_Einddatum(&end), S_OK);
  // A date after 2012 is clamped to 31 December 2012, e.g. 15 March 2013 reads back as 2012-12-31.
  EXPECT_EQ(end, EncodeDate(2012, 12, 31));
  ASSERT_EQ(k->put_Einddatum(EncodeDate(2002, 12, 31)), S_OK);
  ASSERT_EQ(k->get_Einddatum(&end), S_OK);
  // A date before 2003 is clamped up to 1 January 2003, and each clamp adds its own box.
  EXPECT_EQ(end, EncodeDate(2003, 1, 1));
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Einddatum loontijdvak is buiten bereik (>2012).",
                                                     "Einddatum loontijdvak is buiten bereik (<2003)."}));
}

TEST_F(calc_automation_kalvor_library, CalculationWithoutPercentagesWarnsAndSucceeds) {
  tavinor::ui::RecordingHandler boxes;
  ComPtr<IKalvor> k = NewKalvor();
  VARIANT_BOOL done = 0;
  // With no percentages calculated, the run still reports success; the only effect is one warning
  // box.
  ASSERT_EQ(k->ExecuteLB(&done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0].caption, "ZORB Loonberekeningsmodule");
  EXPECT_EQ(boxes.messages()[0].text,
            "U kunt geen loonberekening starten zonder de percentages doorgerekend te hebben.");
}

// Message lines accumulate until ClearData; each is read by index.
TEST_F(calc_automation_kalvor_library, MessagesAreReadByIndexAndClearedByClearData) {
  ComPtr<IKalvor> k = NewKalvor();
  ASSERT_EQ(k->put_Tijdvak(3), S_OK);
  ASSERT_EQ(k->put_Einddatum(EncodeDate(2011, 6, 30)), S_OK);
  ASSERT_EQ(k->put_Geboortedatum(EncodeDate(1975, 4, 12)), S_OK);
  ASSERT_EQ(k->put_Tariefgroep(1), S_OK);
  // The accumulated spaarloon winnings set here, together with the 50 below, lead to the SP001
  // message.
  ASSERT_EQ(k->put_CumulSpaarWinst(600), S_OK);
  ComPtr<IVastComponent> salaris, spaarloon;
  ASSERT_EQ(k->AddVasteComponentMetFactoren(1, 1, 1, 1, salaris.Put()), S_OK);
  ASSERT_EQ(salaris->put_waarde(3000), S_OK);
  ASSERT_EQ(k->AddVasteComponentMetFactoren(0, -1, -1, 0, spaarloon.Put()), S_OK);
  ASSERT_EQ(spaarloon->put_waarde(50), S_OK);
  ASSERT_EQ(spaarloon->put_ByzComponent(100), S_OK);
  ASSERT_EQ(k->PercentagesBerekenen(), S_OK);
  VARIANT_BOOL done = 0;
  ASSERT_EQ(k->ExecuteLB(&done), S_OK);
  ASSERT_EQ(k->ExecuteLB(&done), S_OK);  // a second run adds its lines again

  int32_t count = 0;
  ASSERT_EQ(k->get_MeldingCount(&count), S_OK);
  // Two runs give two lines, because messages are not reset between runs.
  ASSERT_EQ(count, 2);
  for (int32_t i = 0; i < count; ++i) {
    Bstr line;
    ASSERT_EQ(k->get_MeldingItem(i, line.Put()), S_OK);
    EXPECT_EQ(line.Utf8(), "SP001 Het maximum van de spaarloonregeling is bereikt.");
  }
  double gross = 0;
  ASSERT_EQ(spaarloon->get_BrutoWaarde(&gross), S_OK);
  // After the maximum is reached, the gross value reads 13 rather than the 50 written.
  EXPECT_EQ(gross, 13);
  // ClearData empties the message list, so the count drops back to zero.
  ASSERT_EQ(k->ClearData(), S_OK);
  ASSERT_EQ(k->get_MeldingCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

// What escapes the calculation run goes to the crash reporter; the call
// still succeeds and leaves its out value as it was.
TEST_F(calc_automation_kalvor_library, ExecuteLbHandsAnEscapingFailureToTheCrashReporter) {
  struct Failing : TZorbLb {
    // BerekenLb is virtual, so this engine makes every calculation run throw.
    bool BerekenLb() override { throw std::runtime_error("rekenfout in de test"); }
  };
  tavinor::ui::RecordingHandler boxes;
  // The in-process factory, so the interface wraps the failing engine instead of a default one.
  ComPtr<IKalvor> k = tavinor::calc::automation::NewKalvor(std::make_shared<Failing>());
  // A sentinel: the failed run must leave the out value at 5, not write false.
  VARIANT_BOOL value = 5;
  // The exception must not leave the call; the run still returns S_OK.
  EXPECT_EQ(k->ExecuteLB(&value), S_OK);
  EXPECT_EQ(value, 5);
  std::vector<std::filesystem::path> reports;
  // Exactly one report file must appear in the fixture's crash folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "crash")) reports.push_back(entry.path());
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadFile(reports[0]);
  EXPECT_NE(report.find("rekenfout in de test"), std::string::npos);
  EXPECT_NE(report.find("kalvor"), std::string::npos);
  ASSERT_EQ(boxes.messages().size(), 1u);  // where the report is
  // The box must name the report file that was written.
  EXPECT_NE(boxes.messages()[0].text.find(reports[0].filename().string()), std::string::npos);
}

}  // namespace
}  // namespace kalvor_test

// Corrections of earlier periods against a real store: a January return is
// built and marked sent, then a later return carries January's records in
// their current state.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/return_message/assembly_fixture.h"

namespace tavinor::return_message::checks {
namespace {

Currency Euros(double euros) { return Currency::FromDouble(euros); }

// Period p is month p of 2011.
Date FirstDay(int32_t periode) { return EncodeDate(2011, periode, 1); }
Date LastDay(int32_t periode) { return EncodeDate(2011, periode, DaysInMonth(2011, periode)); }

TLA_Werknemer& AddEmployee(TLA_Aangifte& aangifte, std::u16string_view sofi) {
  TLA_Werknemer& w = aangifte.AddWerknemer();
  w.NumIV = 1;
  w.DatAanv = EncodeDate(2010, 1, 1);
  w.SetIndexedText(10, u"1");
  w.SetIndexedText(5, sofi);
  w.SetIndexedText(4, u"Berg");
  w.Gesl = 1;
  w.SetIndexedText(9, u"Utrecht");
  w.SrtIV = 15;
  w.CdAard = 1;
  w.CdBepTd = u'F';
  w.LbTab = u"010";
  w.CdZvw = u'K';
  return w;
}

TLA_Nominatief& AddRecord(TLA_Werknemer& w, int32_t periode, double loon) {
  TLA_Nominatief& n = w.AddNominatief();
  n.PeriodeID = periode;
  n.DatAanvTv = FirstDay(periode);
  n.DatEindTv = LastDay(periode);
  n.LnLbPh = Euros(loon);
  n.PrAWF = Euros(loon / 50);
  n.AantSV = 21;
  return n;
}

TLA_Collectief& AddCollective(TLA_Aangifte& aangifte, int32_t periode, int32_t te_betalen,
                              int32_t loon = 2800, int32_t loonheffing = 700) {
  TLA_Collectief& c = aangifte.AddCollectief();
  c.PeriodeID = periode;
  c.DatAanvTv = FirstDay(periode);
  c.DatEindTv = LastDay(periode);
  c.TotLnLbPh = loon;
  c.IngLbPh = loonheffing;
  c.TotTeBet = te_betalen;
  return c;
}

const std::u16string kA = u"123456782";

class return_message_corrections : public AssemblyFixture {
 protected:
  // January: a collective total to pay of 1000 and a wage of 2800 for each
  // employee; built and marked sent.
  void SendJanuary(std::initializer_list<std::u16string_view> employees = {kA}) {
    auto januari = NewReturn(1);
    AddCollective(*januari, 1, 1000);
    for (std::u16string_view sofi : employees) AddRecord(AddEmployee(*januari, sofi), 1, 2800);
    Send(*januari);
  }

  // February with a total to pay of 3400, ready for January's records.
  std::unique_ptr<TLA_Aangifte> February() {
    auto februari = NewReturn(2);
    AddCollective(*februari, 2, 3400, 3000, 800);
    return februari;
  }

  std::string ExpectBuildError(TLA_Aangifte& aangifte) {
    const std::string stored = StoredReturns();
    aangifte.BerichtID = 41;
    aangifte.TotaalGeneraal = 42;
    aangifte.Correcties = u"vorige";
    std::string message;
    try {
      MaakBericht(aangifte);
      ADD_FAILURE() << "no error";
    } catch (const MessageBuildError& error) {
      message = error.what();
    }
    // Nothing stored, the outputs as they were.
    EXPECT_EQ(StoredReturns(), stored);
    EXPECT_EQ(aangifte.BerichtID, 41);
    EXPECT_EQ(aangifte.TotaalGeneraal, 42);
    EXPECT_EQ(aangifte.Correcties, u"vorige");
    return message;
  }
};

TEST_F(return_message_corrections, ChangedPeriodWithBalanceAsWholeMessage) {
  SendJanuary();
  auto februari = February();
  AddCollective(*februari, 1, 1250, 2900, 950);
  TLA_Werknemer& a = AddEmployee(*februari, kA);
  AddRecord(a, 2, 3000);
  AddRecord(a, 1, 2900);

  EXPECT_EQ(Build(*februari), ExpectedMessage("correction_balance.xml"));
  EXPECT_EQ(februari->TotaalGeneraal, 3650);
  EXPECT_EQ(februari->Correcties, u"01-01-2011 t/m 31-01-2011 \u20ac 250\r\n");
  EXPECT_TRUE(LogHasInOrder({"* Vul tijdvakcorrecties (collectief)",
                             "Correctie collectief vanwege ongelijke periode",
                             "[B] Tijdvakcorrectie aangemaakt (2011-01-01 t/m 2011-01-31)",
                             "* Vul tijdvakcorrecties (nominaal)",
                             "Correctie nominatieven vanwege ongelijke periode",
                             "-- Eind aanmaken bericht (totaal generaal: 3650) --"}));
}

TEST_F(return_message_corrections, LowerTotalGivesNegativeBalance) {
  SendJanuary();
  auto februari = February();
  AddCollective(*februari, 1, 750);
  const std::string xml = Build(*februari);
  EXPECT_EQ(Select(xml, "//SaldoCorrectiesVoorgaandTijdvak/Saldo"), Texts{"-250"});
  EXPECT_EQ(Select(xml, "//TotGen"), Texts{"3150"});
  EXPECT_EQ(februari->TotaalGeneraal, 3150);
  EXPECT_EQ(februari->Correcties, u"01-01-2011 t/m 31-01-2011 \u20ac -250\r\n");
}

// What January's records in a February return lead to.
TEST_F(return_message_corrections, WhatMakesACorrection) {
  struct Case {
    const char* name;
    std::function<void(TLA_Collectief& januari, TLA_Werknemer& a)> change;
    size_t corrections;     // TijdvakCorrectie elements
    size_t relationships;   // income relationships in them
  };
  const Case cases[] = {
      {"nothing changed", [](TLA_Collectief&, TLA_Werknemer&) {}, 0, 0},
      {"collective field other than the total",
       [](TLA_Collectief& c, TLA_Werknemer&) { c.PkAgh = 5; }, 1, 0},
      {"collective field that is not compared",
       [](TLA_Collectief& c, TLA_Werknemer&) { c.PrLnAWF = 5; }, 0, 0},
      {"one ten-thousandth of a wage",
       [](TLA_Collectief&, TLA_Werknemer& a) {
         a.Nominatieven[1].LnLbPh += Currency::FromRaw(1);
       },
       1, 1},
      {"a period record January did not have",
       [](TLA_Collectief&, TLA_Werknemer& a) { a.SetIndexedText(5, u"999999999"); }, 1, 1},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lhnr_ = u"10000000" + std::u16string(1, static_cast<char16_t>(u'0' + ++number)) + u"L01";
    SendJanuary();
    auto februari = February();
    TLA_Collectief& januari = AddCollective(*februari, 1, 1000);
    TLA_Werknemer& a = AddEmployee(*februari, kA);
    AddRecord(a, 2, 3000);
    AddRecord(a, 1, 2800);
    c.change(januari, a);
    const std::string xml = Build(*februari);
    EXPECT_EQ(CountOf(xml, "//TijdvakCorrectie"), c.corrections);
    EXPECT_EQ(CountOf(xml, "//TijdvakCorrectie/InkomstenverhoudingInitieel"), c.relationships);
    EXPECT_EQ(Select(xml, "//TijdvakCorrectie/CollectieveAangifte/TotTeBet"),
              c.corrections ? Texts{"1000"} : Texts{});
    // The total to pay did not change: no balance line.
    EXPECT_EQ(CountOf(xml, "//SaldoCorrectiesVoorgaandTijdvak"), 0u);
    EXPECT_EQ(Select(xml, "//TotGen"), Texts{"3400"});
    EXPECT_EQ(februari->Correcties, u"");
  }
}

// New records go before every income relationship already in the
// correction, changed ones after: new A, changed B, new C give C, A, B.
TEST_F(return_message_corrections, NewRecordsBeforeChangedOnes) {
  SendJanuary({u"222222222"});
  auto februari = February();
  AddCollective(*februari, 1, 1000);
  for (std::u16string_view sofi : {u"111111111", u"222222222", u"333333333"}) {
    TLA_Werknemer& w = AddEmployee(*februari, sofi);
    AddRecord(w, 2, 3000);
    AddRecord(w, 1, 2900);
  }
  const std::string xml = Build(*februari);
  EXPECT_EQ(Select(xml, "//VolledigeAangifte/InkomstenverhoudingInitieel//SofiNr"),
            (Texts{"111111111", "222222222", "333333333"}));
  EXPECT_EQ(Select(xml, "//TijdvakCorrectie/InkomstenverhoudingInitieel//SofiNr"),
            (Texts{"333333333", "111111111", "222222222"}));
  EXPECT_EQ(CountOf(xml, "//TijdvakCorrectie"), 1u);
}

TEST_F(return_message_corrections, TwoPeriodsInTheOrderOfTheCollectiveRecords) {
  SendJanuary();
  auto februari = February();
  AddCollective(*februari, 1, 1000);  // passed along unchanged
  Send(*februari);

  auto maart = NewReturn(3);
  AddCollective(*maart, 3, 5000);
  AddCollective(*maart, 2, 3500, 3000, 800);  // +100
  AddCollective(*maart, 1, 970);              // -30
  const std::string xml = Build(*maart);
  EXPECT_EQ(Select(xml, "//TijdvakCorrectie/DatAanvTv"), (Texts{"2011-02-01", "2011-01-01"}));
  EXPECT_EQ(Select(xml, "//SaldoCorrectiesVoorgaandTijdvak/Saldo"), (Texts{"100", "-30"}));
  EXPECT_EQ(Select(xml, "//TotGen"), Texts{"5070"});
  EXPECT_EQ(maart->Correcties,
            u"01-02-2011 t/m 28-02-2011 \u20ac 100\r\n01-01-2011 t/m 31-01-2011 \u20ac -30\r\n");
}

// Of two records of one earlier period the last counts, as for the period
// itself: one correction, filled from it.
TEST_F(return_message_corrections, LastRecordOfAnEarlierPeriodCounts) {
  SendJanuary();
  auto februari = February();
  AddCollective(*februari, 1, 9999);
  AddCollective(*februari, 1, 1250);
  TLA_Werknemer& a = AddEmployee(*februari, kA);
  AddRecord(a, 1, 5000);
  AddRecord(a, 1, 2900);
  const std::string xml = Build(*februari);
  EXPECT_EQ(Select(xml, "//TijdvakCorrectie/CollectieveAangifte/TotTeBet"), Texts{"1250"});
  EXPECT_EQ(Select(xml, "//SaldoCorrectiesVoorgaandTijdvak/Saldo"), Texts{"250"});
  EXPECT_EQ(Select(xml, "//TijdvakCorrectie//LnLbPh"), Texts{"2900.00"});
}

TEST_F(return_message_corrections, MissingStoredVersionEndsTheBuild) {
  const std::string expected = "MaakOfZoekTijdvakCorrectie: Collectieven van periode 1 niet gevonden.";
  {
    auto februari = February();  // nothing was ever sent
    AddCollective(*februari, 1, 1000);
    EXPECT_EQ(ExpectBuildError(*februari), expected);
    EXPECT_TRUE(LogHasInOrder({"Correctie collectief vanwege oude periode = nil",
                               "[B] Tijdvakcorrectie aangemaakt (2011-01-01 t/m 2011-01-31)"}));
  }
  {
    auto januari = NewReturn(1);  // built, but never sent
    AddCollective(*januari, 1, 1000);
    Build(*januari);
    auto februari = February();
    AddCollective(*februari, 1, 1000);
    EXPECT_EQ(ExpectBuildError(*februari), expected);
  }
}

// A changed record of an earlier period needs that period's collective
// record for the correction's dates and collective return.
TEST_F(return_message_corrections, ChangedRecordOfPeriodWithoutCollectiveRecord) {
  SendJanuary();
  auto februari = February();
  TLA_Werknemer& a = AddEmployee(*februari, kA);
  AddRecord(a, 2, 3000);
  TLA_Nominatief& januari = AddRecord(a, 1, 2800);
  Build(*februari);  // unchanged: nothing to correct, nothing missing

  januari.LnLbPh = Euros(2900);
  EXPECT_EQ(ExpectBuildError(*februari),
            "De loongegevens van periode 1 van werknemer met sofinummer 123456782 zijn nieuw of "
            "gewijzigd, maar de aangifte heeft geen collectieve gegevens van die periode.");
}

// Without a collective record of its own period the message has no period
// return: a correction that leaves the total to pay alone can still go out,
// one that changes it has nowhere to put its balance.
TEST_F(return_message_corrections, CorrectionWithoutPeriodReturn) {
  SendJanuary();
  auto februari = NewReturn(2);
  TLA_Collectief& januari = AddCollective(*februari, 1, 1000);
  januari.PkAgh = 5;
  const std::string xml = Build(*februari);
  EXPECT_EQ(CountOf(xml, "//TijdvakAangifte"), 0u);
  EXPECT_EQ(CountOf(xml, "//TijdvakCorrectie"), 1u);
  EXPECT_EQ(februari->TotaalGeneraal, 0);

  januari.TotTeBet = 1250;
  EXPECT_EQ(ExpectBuildError(*februari),
            "De correctie over 01-01-2011 t/m 31-01-2011 verandert het te betalen bedrag met 250 "
            "euro, maar de aangifte heeft geen collectieve gegevens van periode 2 om dat saldo in "
            "op te nemen.");
}

TEST_F(return_message_corrections, GrandTotalBeyond32BitsIsAnError) {
  SendJanuary();
  auto februari = NewReturn(2);
  AddCollective(*februari, 2, 2147483000);
  AddCollective(*februari, 1, 2000);
  EXPECT_NE(ExpectBuildError(*februari).find("te groot"), std::string::npos);
}

}  // namespace
}  // namespace tavinor::return_message::checks

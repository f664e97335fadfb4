// The calculation run: preparation, the searches for gross amounts, the
// message list across runs, the period end range, failures and the
// diagnostic report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calc/engine/messages.h"
#include "calc/routines/internal_error.h"
#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Relatief;
using testing::Vast;

using Texts = std::vector<std::string>;

// The tests read the boxes the engine shows from this handler, and they queue answers on it for
// boxes that ask a question.
class CalculationRun : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;
};

// Salary, holiday allowance 8 %, pension 5 % above 12000 a year, and the
// employer's Zvw contribution on the Zvw wage.
std::shared_ptr<TZorbLb> Loonstrook(int jaar, double waarde, int bnw) {
  auto z = Maand(jaar);
  z->PercentagesBerekenen();
  // The bnw argument tells how the salary value is read: kBnwBruto as gross, kBnwNetto as a target
  // net wage, kBnwWerkgeverslast as a target employer cost.
  TVastComponent& salaris = Vast(*z, "Salaris", waarde);
  salaris.BNW = bnw;
  TRelatiefComponent& vakgeld = Relatief(*z, "Vakantiegeld", 8, 0, 0, 1, 1, 1, 1);
  vakgeld.AddgrondslagMetparams(salaris.Id, 0, 100);
  // After the percentage come the franchise 12000 and the maximum; factors -1, -1, -1, 0 take the
  // pension off the SVW, LB and net wages.
  TRelatiefComponent& pensioen = Relatief(*z, "Pensioen", 5, 12000, 0, -1, -1, -1, 0);
  pensioen.AddgrondslagMetparams(salaris.Id, 0, 100);
  pensioen.AddgrondslagMetparams(vakgeld.Id, 0, 100);
  // Maximum wage 33000 a year; factors 0, 1, 0, 1 count the contribution only in the LB wage and
  // the employer cost.
  TRelatiefComponent& zvw = Relatief(*z, "Vergoeding Zvw", 7, 0, 33000, 0, 1, 0, 1);
  zvw.AddLoonZvwGrondslag();
  return z;
}

TEST_F(CalculationRun, NoCalculationWithoutPreparedPercentages) {
  auto z = Maand();
  Vast(*z, "Salaris", 2000);
  // The run still returns true; its only effect is the warning box, and all results stay 0.
  EXPECT_TRUE(z->BerekenLb());
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0].caption, kEngineCaption);
  EXPECT_EQ(boxes.messages()[0].text, kTekstGeenPercentages);
  EXPECT_EQ(boxes.messages()[0].icon, ui::Icon::Warning);
  EXPECT_DOUBLE_EQ(z->Nettoloon(), 0);
  EXPECT_DOUBLE_EQ(z->LoonSvw(), 0);
}

TEST_F(CalculationRun, PeriodEndIsClampedToTheCalculationYears) {
  TZorbLb z;
  // A 2013 date is moved back to 31 December 2012 and a 2002 date up to 1 January 2003. Each clamp
  // shows its own error box, and an in-range date shows none, so there are two texts.
  z.SetEinddatum(EncodeDate(2013, 3, 15));
  EXPECT_EQ(z.Einddatum(), EncodeDate(2012, 12, 31));
  z.SetEinddatum(EncodeDate(2002, 12, 31));
  EXPECT_EQ(z.Einddatum(), EncodeDate(2003, 1, 1));
  z.SetEinddatum(EncodeDate(2008, 6, 30));
  EXPECT_EQ(z.Einddatum(), EncodeDate(2008, 6, 30));
  EXPECT_EQ(boxes.texts(), (Texts{"Einddatum loontijdvak is buiten bereik (>2012).",
                                  "Einddatum loontijdvak is buiten bereik (<2003)."}));
  EXPECT_EQ(boxes.messages()[0].icon, ui::Icon::Error);
}

// Gross → net → search → the same gross, over a grid of wages and years.
TEST_F(CalculationRun, NetAndEmployerCostSearchesFindTheGrossBack) {
  for (int jaar : {2004, 2008, 2011}) {
    for (double bruto : {650.0, 1810.0, 3500.0, 7000.0}) {
      SCOPED_TRACE(std::to_string(jaar) + " " + std::to_string(bruto));
      // Each grid point builds three new payslips: one gross, one that searches from the net
      // result, and one that searches from the employer cost.
      auto gross = Loonstrook(jaar, bruto, kBnwBruto);
      ASSERT_TRUE(gross->BerekenLb());

      auto net = Loonstrook(jaar, gross->Nettoloon(), kBnwNetto);
      ASSERT_TRUE(net->BerekenLb());
      EXPECT_NEAR(net->Nettoloon(), gross->Nettoloon(), 0.005);
      // The found gross may differ by up to 5 cents, while the net wage must match within half a
      // cent.
      EXPECT_NEAR(net->VCColl().Item(0).BrutoWaarde(), bruto, 0.05);
      // A second run on the same object starts from the entered net amount again.
      const double gevonden = net->VCColl().Item(0).BrutoWaarde();
      ASSERT_TRUE(net->BerekenLb());
      EXPECT_DOUBLE_EQ(net->VCColl().Item(0).BrutoWaarde(), gevonden);
      // A line starting with BR would report a search that ended off its target, as the next test
      // shows, so there must be none.
      for (const std::string& line : net->Meldingen()) EXPECT_NE(line.substr(0, 2), "BR") << line;

      auto cost = Loonstrook(jaar, gross->Wglasten(), kBnwWerkgeverslast);
      ASSERT_TRUE(cost->BerekenLb());
      EXPECT_NEAR(cost->Wglasten(), gross->Wglasten(), 0.005);
      EXPECT_NEAR(cost->VCColl().Item(0).BrutoWaarde(), bruto, 0.05);
      for (const std::string& line : cost->Meldingen()) EXPECT_NE(line.substr(0, 2), "BR") << line;
    }
  }
}

TEST_F(CalculationRun, UnreachableTargetsLeaveOneLineAndNoMessageOfThePasses) {
  // Amounts that reach neither the net wage nor the employer cost can never
  // be found. The salary split writes LB004 in every pass; only the final
  // pass's stays.
  auto z = Maand();
  // A salary split of 0.5 makes every pass write LB004.
  z->Salarysplit = Currency::FromDouble(0.5);
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 2000);
  Vast(*z, "Netto", 100, 0, 0, 0, 0).BNW = kBnwNetto;
  Vast(*z, "Last", 100, 0, 0, 0, 0).BNW = kBnwWerkgeverslast;
  ASSERT_TRUE(z->BerekenLb());
  // Exactly three lines: one BR line per unreachable target and a single LB004, even though
  // several passes ran.
  ASSERT_EQ(z->Meldingen().size(), 3u);
  EXPECT_EQ(z->Meldingen()[0],
            "BR001: Het gevonden nettoloon voor Netto wijkt 100.00 af van het gezochte loon.");
  EXPECT_EQ(z->Meldingen()[1],
            "BR002: De gevonden werkgeverslast voor Last wijkt 100.00 af van het gezochte loon.");
  EXPECT_EQ(z->Meldingen()[2].substr(0, 6), "LB004:");
}

TEST_F(CalculationRun, SplitComponentsAgainstCode106) {
  {
    SCOPED_TRACE("only the split amount: 70 % taxed, 30 % allowance");
    auto z = Maand();
    z->PercentagesBerekenen();
    TVastComponent& deel = Vast(*z, "Salaris buitenland", 1000);
    // The 1000 of code 108 is split: 700 stays taxed here and 300 moves to the code-106 allowance.
    deel.ByzComponent = 108;
    TVastComponent& c = Vast(*z, "ET-vergoeding", 0, 0, 0, 1, 1);
    c.ByzComponent = 106;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(deel.BrutoWaarde(), 700);
    EXPECT_DOUBLE_EQ(c.BrutoWaarde(), 300);
  }
  {
    SCOPED_TRACE("beside a salary of 2000 (allowance 857.14 before), BNW 3, twice");
    auto z = Maand();
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TVastComponent& deel = Vast(*z, "Bonus", 1000);
    deel.BNW = kBnwSplits;
    TVastComponent& c = Vast(*z, "ET-vergoeding", 0, 0, 0, 1, 1);
    c.ByzComponent = 106;
    // Both runs must give the same amounts and keep BNW at kBnwSplits, so a second run does not
    // split an already split amount again.
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(z->BerekenLb());
      // 3/7 × 2700 = 1157.14; 700 + 1157.14 = 1000 + 857.14.
      EXPECT_NEAR(deel.BrutoWaarde(), 700, 0.01);
      EXPECT_DOUBLE_EQ(c.BrutoWaarde(), 1157.14);
      EXPECT_EQ(deel.BNW, kBnwSplits);
    }
  }
}

TEST_F(CalculationRun, MessagesAccumulateUntilClearData) {
  auto z = Maand(2005);
  // In 2005, with AfWerkJn set, a 3000 salary gives the AF004 message.
  z->AfWerkJn = true;
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 3000);
  TVastComponent& buiten = Vast(*z, "Netto-uitkering", 50);
  buiten.BNW = kBnwNetto;
  // A net amount flagged BuitenNettoBruto conflicts with other settings, so the engine warns and
  // counts it as gross 50, giving an SVW wage of 3050.
  buiten.BuitenNettoBruto = true;
  ASSERT_TRUE(z->BerekenLb());
  // These are the messages of one run across its passes; only the first AF004 is gone at the end.
  const Texts eenRun{
      "AF004: Toetsloon te hoog voor afdrachtvermindering langdurig werklozen.",
      "Component Netto-uitkering mag alleen een bruto-bedrag zijn vanwege andere instellingen.",
      "AF004: Toetsloon te hoog voor afdrachtvermindering langdurig werklozen."};
  // The final pass adds the component as gross, after its message.
  EXPECT_EQ(z->Meldingen(), (Texts{eenRun[1], eenRun[2]}));
  EXPECT_DOUBLE_EQ(buiten.BrutoWaarde(), 50);
  EXPECT_DOUBLE_EQ(z->LoonSvw(), 3050);
  ASSERT_TRUE(z->BerekenLb());
  // A second run appends its messages to those of the first instead of replacing them.
  EXPECT_EQ(z->Meldingen(), (Texts{eenRun[1], eenRun[2], eenRun[1], eenRun[2]}));

  const double tijdfactor = z->Tijdfactor();
  // llvkorting is set by hand to check that ClearData zeroes it too.
  z->llvkorting = 10;
  z->ClearData();
  EXPECT_TRUE(z->Meldingen().empty());
  for (double result :
       {z->LoonSvw(), z->LbNormaal(), z->LbByz(), z->LoonLbNormaal(), z->LoonLbByz(), z->Nettoloon(),
        z->Wglasten(), z->Eindheffingen(), z->Arbeidskorting(), z->llvkorting}) {
    EXPECT_EQ(result, 0);
  }
  // Inputs, components and prepared percentages stay.
  EXPECT_EQ(z->VCColl().Count(), 2);
  EXPECT_TRUE(z->AfWerkJn);
  EXPECT_TRUE(z->PercentagesBerekend());
  EXPECT_EQ(z->Tijdfactor(), tijdfactor);
}

TEST_F(CalculationRun, RunThatRaisesEndsWithTheInternalErrorQuestion) {
  // The folder is removed first, so finding it afterwards proves this run wrote the report.
  const auto folder = std::filesystem::temp_directory_path() / "kalvor-crash-test";
  std::filesystem::remove_all(folder);
  ::setenv("TAVINOR_CRASH_DIR", folder.c_str(), 1);
  // Whatever the answer, the run returns false, leaves no messages and keeps the net wage at 0.
  for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
    SCOPED_TRACE(answer == ui::Answer::Yes ? "Yes" : "No");
    boxes.Clear();
    auto z = Maand();
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    // Rounding the franchise and maximum per period cannot go with day amounts.
    TRelatiefComponent& premie = Relatief(*z, "Premie", 5, 100, 0, -1, -1, -1, 0);
    premie.AddLoonSvwGrondslag();
    premie.DagBedragenJn = true;
    premie.AfrondenFranEnMax = true;
    z->ClearData();
    // The answer is queued before the run so the yes/no question raised during BerekenLb finds it.
    boxes.QueueAnswer(answer);
    EXPECT_FALSE(z->BerekenLb());
    ASSERT_FALSE(boxes.messages().empty());
    EXPECT_EQ(boxes.messages()[0].text, kTekstInterneFoutVraag);
    EXPECT_EQ(boxes.messages()[0].buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(z->Meldingen().empty());
    EXPECT_DOUBLE_EQ(z->Nettoloon(), 0);
  }
  // The Yes answer wrote a report naming the fault.
  ASSERT_TRUE(std::filesystem::exists(folder));
  std::string report;
  // Only the last file read is kept, so the check assumes a single report in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    report = text.str();
  }
  EXPECT_NE(report.find("afrondenFranEnMax aan te zetten bij dagbedragen"), std::string::npos) << report;
  ::unsetenv("TAVINOR_CRASH_DIR");
  std::filesystem::remove_all(folder);
}

// A report is written only when a file already exists at DiagnosticReportPath, and the run then
// replaces its whole content.
TEST_F(CalculationRun, DiagnosticReportWhenItsFileExists) {
  const auto folder = std::filesystem::temp_directory_path() / "kalvor-report-test";
  std::filesystem::create_directories(folder);
  auto z = Maand();
  z->DiagnosticReportPath = folder / "ComLogFile.htm";
  // Any earlier file is deleted so the first run below sees no file.
  std::filesystem::remove(z->DiagnosticReportPath);
  z->PercentagesBerekenen();
  // A fixed LB percentage of 10: 937.44 × 10 % = 93.744, shown as 93.74.
  z->LbPhPerc = 10;
  // The spaces around the name are gone in the report, which shows "Salaris".
  Vast(*z, " Salaris ", 1000);
  TRelatiefComponent& p = Relatief(*z, "Premie", 5.5, 12000, 0, -1, -1, -1, 0);
  p.AddLoonSvwGrondslag();
  // The nominal base 200 and the base of id 9 appear in the report; no component has id 9, so it
  // is marked as not existing.
  p.AddGrondslag().Nominaal = 200;
  p.AddgrondslagMetparams(1, 0, 100);
  p.AddgrondslagMetparams(9, 0, 100);
  // With 0 % and a nominal amount, the report shows "(Nomi) 12.50" and skips the premium-wage
  // cells of the other row.
  TRelatiefComponent& n = Relatief(*z, "Vast", 0, 0, 0, 0, 0, -1, 0);
  n.Nominaal = 12.5;

  // No file, no report.
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_FALSE(std::filesystem::exists(z->DiagnosticReportPath));

  // Creating the file with any content turns the report on; the full equality check below proves
  // "old" was overwritten.
  std::ofstream(z->DiagnosticReportPath) << "old";
  ASSERT_TRUE(z->BerekenLb());
  std::ifstream in(z->DiagnosticReportPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string html = text.str();
  // The premium p is 5.5 % of (SVW wage + 200 + 1000) × 12 − 12000 a year
  // and the SVW wage is 1000 − p: p = 5.5 % × (1200 − p) = 62.559 → 62.56;
  // base 937.44 + 1200 = 2137.44, premium wage 2137.44 − 1000. LB 10 %.
  const std::string expected =
      "[DETAILS]<BR>\r\n"
      "<TABLE border=\"1\" width=100%>\r\n"
      "<tr><td>Dagen SVW</td><td>21.75</td></tr>\r\n"
      "<tr><td>Loon SVW</td><td>937.44</td></tr>\r\n"
      "<tr><td>Loon LB Normaal</td><td>937.44</td></tr>\r\n"
      "<tr><td>LB Normaal</td><td>93.74</td></tr>\r\n"
      "<tr><td>Loon LB Byz</td><td>0</td></tr>\r\n"
      "<tr><td>LB Byz</td><td>0</td></tr>\r\n"
      "<tr><td>Loon Zvw</td><td>937.44</td></tr>\r\n"
      "</TABLE>\r\n"
      "[VASTE COMPONENTEN]<BR>\r\n"
      "<TABLE border=\"1\" width=100%>\r\n"
      "<tr><td>Naam</td><td>Id</td><td>Invoer</td><td>Brutowaarde</td><td>LB-waarde</td><td>ByzCode</td>"
      "<td>ByzComponenent></td><td>LoonSvw></td><td>LoonLb></td><td>Nettoloon></td><td>Wglasten></td>"
      "<td>Ehperc></td></tr>\r\n"
      "<tr><td>Salaris</td><td>1.0</td><td>1000.00</td><td>1000.00</td><td>1000.00</td><td>0</td><td>0</td>"
      "<td>1.00</td><td>1.00</td><td>1.00</td><td>1.00</td><td>0.00</td></tr>\r\n"
      "</TABLE>\r\n"
      "\r\n"
      "[RELATIEVE COMPONENTEN]<BR>\r\n"
      "<TABLE border=\"1\" width=100%>\r\n"
      "<tr><td>Naam</td><td>Id</td><td>Premie</td><td>Grondslag</td><td>Premieloon</td><td>Perc</td>"
      "<td>Franchise</td><td>Min_loon</td><td>Max_loon</td><td>Dagbedr</td><td>Cum_premie</td>"
      "<td>Cum_periode</td><td>Grondslag</td></tr>\r\n"
      "<tr><td>Premie</td><td>2.0</td><td>62.56</td><td>2137.44</td><td>1137.44</td><td>Perc : 5.500</td>"
      "<td>Franchise : 12000</td><td>Min_Loon : 0</td><td>Max_Loon : 0</td><td>DagBedragen : Nee</td>"
      "<td>CumulPremie : 0</td><td>Cumulperiode : 0</td>"
      "<td>Loon SVW : 937.44<BR>Nominaal : 200<BR>1.0 [Salaris] : 1000<BR>9.0 : * BESTAAT NIET "
      "*<BR></td></tr>\r\n"
      "<tr><td>Vast</td><td>3.0</td><td>(Nomi) 12.50</td><td>Perc : 0.000</td><td>Franchise : 0</td>"
      "<td>Min_Loon : 0</td><td>Max_Loon : 0</td><td>DagBedragen : Nee</td><td>CumulPremie : 0</td>"
      "<td>Cumulperiode : 0</td><td></td></tr>\r\n"
      "</TABLE>\r\n";
  EXPECT_EQ(html, expected);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavinor::calc

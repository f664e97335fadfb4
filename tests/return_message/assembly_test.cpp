// Whole messages of small returns, built by MaakBericht on a real store and
// compared with messages written by hand (tests/data/return_message).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "return_message/assembly/element_fill.h"
#include "return_message/assembly/message_settings.h"
#include "return_message/nodes/value_formats.h"
#include "tests/return_message/assembly_fixture.h"

namespace tavinor::return_message::checks {
namespace {

// Amounts are written as doubles and turned into Currency here; the cases below expect message
// values rounded to two decimals, e.g. an AWF premium of 62.705 is written as "62.71".
Currency Euros(double euros) { return Currency::FromDouble(euros); }

// February 2011 with three employees: A at home with a sector, B abroad with
// SrtIV 17, C with SrtIV 19 and no data of the period. A decoy collective
// record and a decoy record of A for the period come first: the last record
// of a period is the one that counts.
void FillHomeAndAbroad(TLA_Aangifte& aangifte) {
  aangifte.SetIndexedText(3, u"A. de Vries");
  aangifte.SetIndexedText(4, u"030-1234567");

  // This decoy has the same period as the real record and comes before it, so its TotTeBet of 1
  // must not win. The test expects TotaalGeneraal 3400, the TotTeBet of the later record.
  TLA_Collectief& decoy = aangifte.AddCollectief();
  decoy.PeriodeID = 2;
  decoy.DatAanvTv = EncodeDate(2011, 2, 2);
  decoy.DatEindTv = EncodeDate(2011, 2, 27);
  decoy.TotTeBet = 1;

  TLA_Collectief& c = aangifte.AddCollectief();
  c.PeriodeID = 2;
  c.DatAanvTv = EncodeDate(2011, 2, 1);
  c.DatEindTv = EncodeDate(2011, 2, 28);
  c.TotLnLbPh = 9000;
  c.TotLnSV = 8500;
  c.PrLnWAOAof = 8500;
  c.PrLnWAOAok = 8500;
  c.PrLnAWF = 8500;
  c.TotVergZvw = 450;
  c.IngLbPh = 2100;
  c.EHLnNat = 125;
  c.EHVUT = -40;
  c.AVZeev = 15;
  c.PrWAOAof = 480;
  c.PrAWF = 360;
  c.Sect1 = 33;
  c.RisGrp1 = 1;
  c.PrLnWgf1 = 8500;
  c.PrWgf1 = 170;
  c.RisGrp2 = 3;  // a second group without a sector number
  c.IngBijdrZvw = 450;
  c.PkNwArbvOudWn = 2000;
  c.TotTeBet = 3400;
  // Fields that never go into the message.
  c.EHSpPr = 7;
  c.AVArboNP = 8;
  c.AVBetOV = 9;
  c.AVLgdWerkl = 10;
  c.PrUFO = 11;
  c.TotGen = 12;

  TLA_Werknemer& a = aangifte.AddWerknemer();
  a.NumIV = 1;
  a.DatAanv = EncodeDate(2005, 4, 1);
  a.SetIndexedText(10, u"P-0001");
  a.SetIndexedText(5, u"123456782");
  a.SetIndexedText(7, u"j.h.m.");
  a.SetIndexedText(8, u"van der");
  // The ö lies outside ASCII, so the stored copy of the message must hold it in Windows-1252; the
  // first test reads that copy back and compares it with the UTF-8 message.
  a.SetIndexedText(4, u"Bergstr\u00f6m");
  a.Gebdat = EncodeDate(1970, 12, 31);
  a.Nat = 1;
  a.Gesl = 1;
  a.SetIndexedText(6, u"Dorpsstraat");
  a.HuisNr = 7;
  a.HuisNrToev = u"a";
  a.SetIndexedText(2, u"1234 AB");
  a.SetIndexedText(9, u"Utrecht");
  a.SetIndexedText(3, u"Utrecht-Noord");  // a region is for addresses abroad only
  a.SrtIV = 15;
  a.CdAard = 1;
  a.CdBepTd = u'F';
  a.CAO = 9999;
  a.IndPkInDnstOudWn = true;
  a.IndLhKort = true;
  a.CdRdnGnBijt = u"2";
  a.LbTab = u"010";
  a.IndWAO = a.IndWW = a.IndZW = true;
  a.CdZvw = u'K';
  a.IndVakBn = true;
  a.IndSA03 = true;
  a.IndRgmlArb = true;
  a.Sect = 33;
  a.RisGrp = 1;
  // A's decoy record shares period 2 with the record after it, so its wage of 1 must not reach the
  // message.
  TLA_Nominatief& a_decoy = a.AddNominatief();
  a_decoy.PeriodeID = 2;
  a_decoy.LnLbPh = Euros(1);
  TLA_Nominatief& an = a.AddNominatief();
  an.PeriodeID = 2;
  an.DatAanvTv = EncodeDate(2011, 2, 1);
  an.DatEindTv = EncodeDate(2011, 2, 28);
  an.LnLbPh = Euros(3000);
  an.LnSV = Euros(2800);
  an.PrLnWao = Euros(2800);
  an.PrLnWaoWga = Euros(2800);
  an.PrLnWwAwf = Euros(2800);
  an.LnTabBB = Euros(150);
  an.OpgRchtVakBsl = Euros(240);
  an.LnInGld = Euros(3000);
  // Values with a third decimal (812.345, -12.005, 56.004) check the rounding of written amounts
  // against the expected file.
  an.IngLbPh = Euros(812.345);
  an.PrWAOAof = Euros(170.1);
  an.PrAWF = Euros(62.7);
  an.prUFO = Euros(5);
  an.VergZvw = Euros(195);
  an.Reisk = Euros(-12.005);
  an.VerrArbKrt = Euros(129);
  an.AantSV = 20;
  an.AantVerlU = 160;
  an.PrLnPrSectFnds = Euros(2800);
  an.PrWgf = Euros(56.004);
  an.WgBijdrKO = Euros(33);
  an.RisGrp = 9;
  an.Sector = 9;

  // B's employment starts on 14 February, inside the period, so by the sector rule tested below
  // its sector start is that day and not the period's first day.
  TLA_Werknemer& b = aangifte.AddWerknemer();
  b.NumIV = 2;
  b.DatAanv = EncodeDate(2011, 2, 14);
  b.SetIndexedText(10, u"");
  b.SetIndexedText(5, u"12345678");
  b.SetIndexedText(4, u"Dupont");
  b.Gesl = 2;
  b.SetIndexedText(1, u"BE");
  b.SetIndexedText(6, u"Rue Neuve");
  b.HuisNr = 12;
  b.HuisNrToev = u"b";  // no such element abroad
  b.SetIndexedText(9, u"Bruxelles");
  b.SetIndexedText(3, u"Brussel");
  b.SrtIV = 17;
  b.CdAard = 3;
  b.CdBepTd = u'X';
  b.CdInvlVpl = u"1";
  b.FsIndFZ = 1;
  b.CdZvw = u'A';
  b.CdIncInkVerm = u"1";
  b.Sect = 40;
  b.RisGrp = 2;
  TLA_Nominatief& bn = b.AddNominatief();
  bn.PeriodeID = 2;
  bn.LnLbPh = Euros(1000);
  bn.LnSV = Euros(1000);
  bn.AantSV = 10;

  // C gets no period record at all, so it stands for an employee without data of the period.
  TLA_Werknemer& e = aangifte.AddWerknemer();
  e.NumIV = 1;
  e.Uitdienst = EncodeDate(2011, 2, 15);
  e.SetIndexedText(10, u"P-0003");
  e.SetIndexedText(5, u"111222333");
  e.SetIndexedText(7, u".");
  e.SetIndexedText(4, u"Pietersen");
  e.Gesl = 1;
  e.SrtIV = 19;
  e.LbTab = u"020";
  e.CdZvw = u'N';
  e.Sect = 33;
  e.RisGrp = 4;
}

using return_message_assembly = AssemblyFixture;

// Beyond the whole-text comparison this checks the outputs: the grand total equals the last
// collective record's 3400, no corrections, and BerichtID 1 for the first row in the new store.
TEST_F(return_message_assembly, HomeAbroadAndWithoutDataOfThePeriod) {
  auto aangifte = NewReturn(2);
  FillHomeAndAbroad(*aangifte);
  const std::string xml = Build(*aangifte);
  EXPECT_EQ(xml, ExpectedMessage("home_and_abroad.xml"));

  EXPECT_EQ(aangifte->TotaalGeneraal, 3400);
  EXPECT_EQ(aangifte->Correcties, u"");
  EXPECT_EQ(aangifte->BerichtID, 1);
  // The stored return holds the same text (in the stored code page).
  EXPECT_EQ(return_data::FromWindows1252(StoreQuery("select Bericht from Aangiften where id = 1")),
            return_data::FromUtf8(xml));
  // The one stored row, read as 'Verzonden|Volgnummer|PeriodeID': built but not sent, number 1,
  // period 2.
  EXPECT_EQ(StoreQuery("select Verzonden || '|' || Volgnummer || '|' || PeriodeID from Aangiften"),
            "0|1|2");
}

// No collective record and no period data: only header and unit are written, the preset grand
// total of 99 is reset to 0, and the return is still stored.
TEST_F(return_message_assembly, WithoutCollectiveRecordOnlyHeaderAndUnit) {
  auto aangifte = NewReturn(3, u"987654321L02");
  aangifte->SetIndexedText(2, u"Stichting Zorg");
  TLA_Werknemer& w = aangifte->AddWerknemer();  // no data of period 3: nothing to declare
  w.SetIndexedText(5, u"123456782");
  aangifte->TotaalGeneraal = 99;
  const std::string xml = Build(*aangifte);
  EXPECT_EQ(xml, ExpectedMessage("no_collective.xml"));
  EXPECT_EQ(aangifte->TotaalGeneraal, 0);
  EXPECT_EQ(StoredReturns(), "1");
}

// A period 3 record without a period 3 collective record fails; the message names the period and
// the employee's sofinummer, and no row is stored.
TEST_F(return_message_assembly, DataOfThePeriodWithoutCollectiveRecordIsAnError) {
  auto aangifte = NewReturn(3);
  TLA_Werknemer& w = aangifte->AddWerknemer();
  w.SetIndexedText(5, u"123456782");
  w.AddNominatief().PeriodeID = 3;
  aangifte->AddCollectief().PeriodeID = 2;  // another period's record does not stand in
  try {
    MaakBericht(*aangifte);
    FAIL() << "no error";
  } catch (const MessageBuildError& error) {
    EXPECT_STREQ(error.what(),
                 "De aangifte heeft geen collectieve gegevens van periode 3, maar wel loongegevens "
                 "van die periode (werknemer met sofinummer 123456782).");
  }
  EXPECT_EQ(StoredReturns(), "0");
}

// LogHasInOrder lets other lines stand between these, so only these markers and their order are
// fixed; the end line carries the grand total.
TEST_F(return_message_assembly, LogsItsStepsWithTheGrandTotal) {
  auto aangifte = NewReturn(2);
  FillHomeAndAbroad(*aangifte);
  Build(*aangifte);
  EXPECT_TRUE(LogHasInOrder({"-- Start aanmaken bericht --", "* Vul tijdvak",
                             "* Vul tijdvakcorrecties (collectief)",
                             "* Vul tijdvakcorrecties (nominaal)",
                             "-- Eind aanmaken bericht (totaal generaal: 3400) --"}));
}

TEST_F(return_message_assembly, IdBerCountsSentReturnsOnly) {
  auto aangifte = NewReturn(2);
  FillHomeAndAbroad(*aangifte);
  // Every build stores anew; until one is sent they share the number.
  EXPECT_EQ(Select(Build(*aangifte), "//IdBer"), Texts{"123456789/1"});
  // Each build stores a new row, so BerichtID changes between the two builds while IdBer stays at
  // /1.
  const int32_t first = aangifte->BerichtID;
  EXPECT_EQ(Select(Build(*aangifte), "//IdBer"), Texts{"123456789/1"});
  EXPECT_NE(aangifte->BerichtID, first);
  // After three sends the next build is numbered 4: one more than the sent returns of this payroll
  // tax number.
  for (int i = 0; i < 3; ++i) Send(*aangifte);
  EXPECT_EQ(Select(Build(*aangifte), "//IdBer"), Texts{"123456789/4"});
  EXPECT_EQ(StoreQuery("select Volgnummer from Aangiften where id = " +
                       std::to_string(aangifte->BerichtID)),
            "4");

  // Another payroll tax number starts its own count at 1; the short number is written whole before
  // the slash.
  auto short_number = NewReturn(2, u"12345");
  EXPECT_EQ(Select(Build(*short_number), "//IdBer"), Texts{"12345/1"});
}

TEST_F(return_message_assembly, RelationNumberFromTheSetting) {
  struct Case {
    const char* setting;  // nullptr: not set
    const char* written;  // nullptr: the build fails
  };
  // Unset and empty both give QRL00001; ABC12345 is accepted, while lower case, four letters or
  // nine characters end the build.
  const Case cases[] = {{nullptr, "QRL00001"}, {"", "QRL00001"}, {"ABC12345", "ABC12345"},
                        {"abc12345", nullptr}, {"ABCD1234", nullptr}, {"ABC123456", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "(not set)" : c.setting);
    if (c.setting == nullptr) {
      ::unsetenv("ROVENA_RELNR");
    } else {
      ::setenv("ROVENA_RELNR", c.setting, 1);
    }
    auto aangifte = NewReturn(2);
    // Successful cases add rows to the shared store, so a failing case is compared with the count
    // before it, not with 0.
    const std::string before = StoredReturns();
    if (c.written != nullptr) {
      EXPECT_EQ(Select(Build(*aangifte), "//RelNr"), Texts{c.written});
    } else {
      EXPECT_THROW(MaakBericht(*aangifte), MessageBuildError);
      EXPECT_EQ(StoredReturns(), before);
    }
  }
  ::unsetenv("ROVENA_RELNR");
}

// A value no message can hold ends the build with an error naming the
// employee; nothing is stored and the outputs keep their values.
TEST_F(return_message_assembly, UnwritableValueStoresNothing) {
  auto aangifte = NewReturn(2);
  FillHomeAndAbroad(*aangifte);
  // Werknemers[1] is B, sofinummer 12345678; a CdZvw of 0 is the value the message cannot hold,
  // and the error must name both.
  aangifte->Werknemers[1].CdZvw = 0;
  // Preset outputs that a failed build must leave as they are.
  aangifte->BerichtID = 5;
  aangifte->TotaalGeneraal = 77;
  aangifte->Correcties = u"vorige";
  try {
    MaakBericht(*aangifte);
    FAIL() << "no error";
  } catch (const MessageValueError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find("sofinummer 12345678"), std::string::npos) << what;
    EXPECT_NE(what.find("CdZvw"), std::string::npos) << what;
  }
  EXPECT_EQ(StoredReturns(), "0");
  EXPECT_EQ(aangifte->BerichtID, 5);
  EXPECT_EQ(aangifte->TotaalGeneraal, 77);
  EXPECT_EQ(aangifte->Correcties, u"vorige");
}

// ---- Single elements, without a store ----

TEST(return_message_assembly_rules, PrAWFOrPrUFO) {
  struct Case {
    const char* name;
    double PrAWF, PrWgf, PrLnWao, prUFO;
    const char* awf;  // nullptr: absent
    const char* ufo;
  };
  // Per these cases PrUFO stands alone when PrAWF, PrWgf and PrLnWao are all 0, even with an
  // amount of 0; otherwise PrAWF is written, possibly as 0.00, and PrUFO is left out.
  const Case cases[] = {
      {"all three 0: Ufo, also when 0", 0, 0, 0, 0, nullptr, "0.00"},
      {"all three 0: Ufo amount", 0, 0, 0, 5, nullptr, "5.00"},
      {"insured wage only: AWF of 0", 0, 0, 10, 5, "0.00", nullptr},
      {"sector premium only", 0, 1.5, 0, 5, "0.00", nullptr},
      {"AWF amount", 62.705, 0, 0, 5, "62.71", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLA_Nominatief n;
    n.PrAWF = Euros(c.PrAWF);
    n.PrWgf = Euros(c.PrWgf);
    n.PrLnWao = Euros(c.PrLnWao);
    n.prUFO = Euros(c.prUFO);
    MessageDocument document;
    const IXMLWerknemergegevensType gegevens(GetLoonaangifte(document).AddChild("Werknemergegevens"));
    VulWerknemergegevens(gegevens, n);
    const std::string xml = document.Xml();
    EXPECT_EQ(Select(xml, "//PrAWF"), c.awf ? Texts{c.awf} : Texts{});
    EXPECT_EQ(Select(xml, "//PrUFO"), c.ufo ? Texts{c.ufo} : Texts{});
    // The child count stays 29 in every case, since exactly one of PrAWF and PrUFO is written each
    // time.
    EXPECT_EQ(gegevens.ChildCount(), 29);
  }
}

TEST(return_message_assembly_rules, SectorFundGroups) {
  struct Case {
    const char* name;
    int32_t PrAWF, PrLnWgf1, PrWgf1, Sect2, RisGrp2;
    Texts risk_groups;  // RisGrp of each Wgf in order
    bool awf;
  };
  // RisGrp1 is fixed at 1. Group 1 is written when its premium wage, its premium or PrAWF is
  // non-zero. Group 2 is written when its sector or risk group is non-zero, with RisGrp 0 for a
  // sector alone. PrAWF appears in the cases where group 1 is written.
  const Case cases[] = {
      {"none in use", 0, 0, 0, 0, 0, {}, false},
      {"first by its premium wage", 0, 100, 0, 0, 0, {"1"}, true},
      {"first by the AWF premium", 5, 0, 0, 0, 0, {"1"}, true},
      {"second by its risk group only", 0, 0, 0, 0, 3, {"3"}, false},
      {"second by its sector only", 0, 0, 0, 44, 0, {"0"}, false},
      {"both", 0, 0, 7, 44, 3, {"1", "3"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLA_Collectief record;
    record.PrAWF = c.PrAWF;
    record.PrLnWgf1 = c.PrLnWgf1;
    record.PrWgf1 = c.PrWgf1;
    record.RisGrp1 = 1;
    record.Sect2 = c.Sect2;
    record.RisGrp2 = c.RisGrp2;
    TLA_Aangifte aangifte;
    // BuildState on a bare return with no store: VulCollectieveAangifte works on a node under
    // state.root and nothing is saved.
    BuildState state(aangifte);
    const IXMLCollectieveAangifteType node(state.root.AddChild("CollectieveAangifte"));
    VulCollectieveAangifte(node, record, state, std::nullopt);
    const std::string xml = state.document.Xml();
    EXPECT_EQ(Select(xml, "//Wgf/RisGrp"), c.risk_groups);
    EXPECT_EQ(CountOf(xml, "//PrAWF"), c.awf ? 1u : 0u);
  }
}

TEST(return_message_assembly_rules, SectorStartsAtTheLaterOfEmploymentAndPeriod) {
  const Date first_day = EncodeDate(2011, 2, 1);
  struct Case {
    Date start;
    const char* written;
  };
  // The written start is the later of DatAanv and the period's first day; a start of 0 is earlier
  // than any period, so it gives 2011-02-01.
  const Case cases[] = {{EncodeDate(2011, 2, 14), "2011-02-14"},
                        {EncodeDate(2011, 2, 1), "2011-02-01"},
                        {EncodeDate(2009, 6, 30), "2011-02-01"},
                        {0, "2011-02-01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    TLA_Werknemer w;
    w.DatAanv = c.start;
    w.Sect = 33;
    MessageDocument document;
    const IXMLInkomstenverhoudingInitieelType iv(GetLoonaangifte(document).AddChild("IV"));
    VulSectorRisicogroep(iv, w, first_day, SectorBedragenVan(nullptr));
    EXPECT_EQ(Select(document.Xml(), "//SectorRisicogroep/DatAanv"), Texts{c.written});
  }
  // An employee without Sect set adds no SectorRisicogroep, leaving the node with no children.
  TLA_Werknemer without_sector;
  MessageDocument document;
  const IXMLInkomstenverhoudingInitieelType iv(GetLoonaangifte(document).AddChild("IV"));
  VulSectorRisicogroep(iv, without_sector, first_day, SectorBedragenVan(nullptr));
  EXPECT_EQ(iv.ChildCount(), 0);
}

TEST(return_message_assembly_rules, ValueRules) {
  // Only letters stay, in upper case; dots, hyphens, spaces and the non-ASCII é are dropped.
  EXPECT_EQ(AlleenLetters(u"j.h.m."), "JHM");
  EXPECT_EQ(AlleenLetters(u"."), "");
  EXPECT_EQ(AlleenLetters(u"A-B \u00e9c"), "ABC");
  // Only digits are accepted; a letter, a leading space, an empty text or a value over 4294967295
  // (the unsigned 32-bit maximum) gives 0.
  EXPECT_EQ(SofiNrGetal(u"123456782"), 123456782u);
  EXPECT_EQ(SofiNrGetal(u"12345678"), 12345678u);
  EXPECT_EQ(SofiNrGetal(u""), 0u);
  EXPECT_EQ(SofiNrGetal(u"12345678A"), 0u);
  EXPECT_EQ(SofiNrGetal(u" 12345678"), 0u);
  EXPECT_EQ(SofiNrGetal(u"4294967295"), 4294967295u);
  EXPECT_EQ(SofiNrGetal(u"4294967296"), 0u);
  // The L and what follows it in the payroll tax number are dropped. The surrogate-pair case shows
  // the text before the slash is handled in characters, not in UTF-16 units.
  EXPECT_EQ(IdBer(u"123456789L01", u"12"), "123456789/12");
  EXPECT_EQ(IdBer(u"", u"1"), "/1");
  EXPECT_EQ(IdBer(u"12345678\U0001F600L", u"1"), "12345678\U0001F600/1");  // a pair is one character

  // xmlns="" is removed in any letter case, while xmlns with a value is kept.
  std::string xml = "<a xmlns=\"\"><b XMLNS=\"\"/><c xmlns=\"x\" Xmlns=\"\"/></a>";
  VerwijderLegeNamespaces(xml);
  EXPECT_EQ(xml, "<a><b/><c xmlns=\"x\"/></a>");
  // An eight-character number in the default's form passes; seven characters do not.
  EXPECT_TRUE(IsRelNr("QRL00001"));
  EXPECT_FALSE(IsRelNr("QRL0000"));
}

}  // namespace
}  // namespace tavinor::return_message::checks

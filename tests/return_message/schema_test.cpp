// A complete message built through the node classes, checked by xmllint
// against the schema of the message as this system writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "return_message/nodes/loonaangifte_nodes.h"
#include "tests/return_message/message_checks.h"

namespace tavinor::return_message {
namespace {

namespace fs = std::filesystem;

Currency Euros(double euros) { return Currency::FromDouble(euros); }

// Fills a collective return with fixed integer totals and two Wgf groups; only TotTeBet differs
// between the period and the correction.
void FillCollectief(const IXMLCollectieveAangifteType& c, int32_t tot_te_bet) {
  c.SetTotLnLbPh(150000);
  c.SetTotLnSV(140000);
  c.SetPrLnWAOAof(140000);
  c.SetPrLnWaoPma(0);
  c.SetTotPrLnWgaWhk(140000);
  c.SetPrLnAWF(140000);
  c.SetPrLnUFO(0);
  c.SetTotVergZvw(9000);
  c.SetIngLbPh(40000);
  c.SetEHLnNat(-125);
  c.SetPrWAOAof(7000);
  c.SetPrAWF(2900);
  // Each call to Wgf() reaches the first group, so these three calls fill one group.
  c.Wgf().SetRisGrp(1);
  c.Wgf().SetPrLnWgf(140000);
  c.Wgf().SetPrWgf(1200);
  // The second group is added before IngBijdrZvw is set, so the two Wgf groups stand together in
  // the written order.
  const TXMLWgf second(c.AddChild("Wgf"));
  second.SetRisGrp(3);
  second.SetPrLnWgf(0);
  second.SetPrWgf(0);
  c.SetIngBijdrZvw(9000);
  c.SetPkAgh(2000);
  // TotTeBet is set last so it lands after the other totals; BuildMessage later adds the saldo and
  // TotGen after it.
  c.SetTotTeBet(tot_te_bet);
}

// The domestic case gets an end date, personnel number, full name, birth date, nationality, Dutch
// address, sector and employee amounts; the abroad case gets an empty PersNr and a foreign address
// and stops after the period.
void FillInkomstenverhouding(const IXMLInkomstenverhoudingInitieelType& iv, bool abroad,
                             Date first_day) {
  iv.SetNumIV(abroad ? 2 : 1);
  iv.SetDatAanv(EncodeDate(2005, 4, 1));
  if (!abroad) iv.SetDatEind(EncodeDate(2011, 2, 28));
  // Abroad, PersNr is still set but empty, so the element is written self-closing.
  iv.SetPersNr(abroad ? "" : "P-0001");
  const IXMLNatuurlijkPersoon persoon = iv.NatuurlijkPersoon();
  // 123456782 fills all nine digits; 12345678 is written with a leading zero.
  persoon.SetSofiNr(abroad ? 12345678 : 123456782);
  if (!abroad) {
    persoon.SetVoorl("JHM");
    persoon.SetVoorv("van der");
    // The surname holds ü, &, < and a CR LF, so the schema check also runs over escaped text.
    persoon.SetSignNm("M\xc3\xbcller & <Zn>\r\nB.V.");
    persoon.SetGebdat(EncodeDate(1970, 12, 31));
    persoon.SetNat(1);
  }
  persoon.SetGesl(abroad ? 2 : 1);
  if (abroad) {
    const IXMLAdresBuitenlandType adres = persoon.AdresBuitenland();
    adres.SetStr("Rue Neuve");
    adres.SetHuisNr("12");
    adres.SetWoonpl("Bruxelles");
    adres.SetLandCd("BE");
  } else {
    const IXMLAdresBinnenlandType adres = persoon.AdresBinnenland();
    adres.SetStr("Dorpsstraat");
    adres.SetHuisNr(7);
    adres.SetHuisNrToev("a");
    adres.SetPc("1234 AB");
    adres.SetWoonpl("Utrecht");
  }

  const IXMLInkomstenperiodeInitieelType periode = iv.Inkomstenperiode().Add();
  periode.SetDatAanv(first_day);
  periode.SetSrtIV(abroad ? 17 : 15);
  if (!abroad) periode.SetCdAard(1);
  periode.SetCdInvlVpl("1");
  if (!abroad) periode.SetCdBepTd(u'F');
  periode.SetFsIndFZ(0);
  periode.SetCAO(9999);
  periode.SetIndPkAgh(false);
  periode.SetIndPkNwArbvOudWn(false);
  periode.SetIndPkInDnstOudWn(true);
  periode.SetIndLhKort(true);
  periode.SetLbTab("010");
  periode.SetIndWAO(true);
  periode.SetIndWW(true);
  periode.SetIndZW(true);
  periode.SetIndPma(false);
  periode.SetIndWgldOudRegl(false);
  periode.SetCdZvw(u'K');
  periode.SetIndVakBn(true);
  periode.SetIndSA71(false);
  periode.SetIndSA72(false);
  periode.SetIndSA43(false);
  periode.SetIndSA03(false);
  if (abroad) return;  // no sector and no amounts of the period

  const IXMLSectorRisicogroepType sector = iv.SectorRisicogroep().Add();
  sector.SetDatAanv(first_day);
  sector.SetSect(33);
  sector.SetRisGrp(1);
  // These two fields take their amount as text, so the Currency is formatted first.
  sector.SetPrLnPrSectFnds(FormatAmount(Euros(3000)));
  sector.SetPrWgf(FormatAmount(Euros(25.5)));

  const IXMLWerknemergegevensType w = iv.Werknemergegevens();
  w.SetLnLbPh(Euros(3000));
  w.SetLnSV(Euros(3000));
  w.SetPrLnWao(Euros(3000));
  w.SetPrLnWgaWhk(Euros(3000));
  w.SetPrLnWwAwf(Euros(3000));
  w.SetPrLnUfo(Euros(0));
  w.SetLnTabBB(Euros(0));
  w.SetVakBsl(Euros(240));
  w.SetOpgRchtVakBsl(Euros(240));
  w.SetExtrSal(Euros(0));
  w.SetOpgRchtExtrSal(Euros(0));
  w.SetLnInGld(Euros(3000));
  w.SetWrdLn(Euros(0));
  w.SetLnOwrk(Euros(0));
  w.SetVerstrAanv(Euros(0));
  // This value, like the Reisk one below, carries a third decimal that the writer rounds to cents.
  w.SetIngLbPh(Euros(812.345));
  w.SetPrWAOAof(Euros(170.1));
  w.SetPrWAOAok(Euros(0));
  w.SetPrAWF(Euros(62.7));
  w.SetBijdrZvw(Euros(0));
  w.SetVergZvw(Euros(195));
  w.SetWrdPrGebrAut(Euros(0));
  w.SetWrknBijdrAut(Euros(0));
  w.SetLvLpReg(Euros(0));
  w.SetLvLpRegToeg(Euros(0));
  w.SetReisk(Euros(-12.005));
  w.SetVerrArbKrt(Euros(129));
  w.SetAantSV(22);
  w.SetAantVerlU(0);
}

// A return of February 2011 with two employees, and a correction of January
// with a changed and a new income relationship.
void BuildMessage(const MessageDocument& document) {
  const IXMLLoonaangifte root = GetLoonaangifte(document);
  root.SetAttribute("xmlns", kLoonaangifteNamespace);
  root.SetVersion("1.0");

  const IXMLBerichtType bericht = root.Bericht();
  bericht.SetIdBer("123456789/4");
  bericht.SetDatTdAanm(EncodeDateTime(2011, 3, 5, 9, 30, 0));
  bericht.SetContPers("A. de Vries");
  bericht.SetTelNr("030-1234567");
  bericht.SetRelNr("QTV00001");
  bericht.SetGebrSwPakket("QuarelTavinor2011");

  const IXMLAdministratieveEenheid eenheid = root.AdministratieveEenheid();
  eenheid.SetLhNr("123456789L01");
  eenheid.SetNmIP("Bakkerij De Korenschoof & Zn");
  const IXMLTijdvakAangifteType tijdvak = eenheid.TijdvakAangifte();
  tijdvak.SetDatAanvTv(EncodeDate(2011, 2, 1));
  tijdvak.SetDatEindTv(EncodeDate(2011, 2, 28));
  const IXMLVolledigeAangifte volledig = tijdvak.VolledigeAangifte();
  // Held as the period type so the saldo and TotGen can be added at the end.
  const IXMLCollectieveAangifteTijdvakAangifteType collectief = volledig.CollectieveAangifte();
  FillCollectief(collectief, 1000);
  // The domestic relationship first, then the abroad one, each appended with Add.
  for (bool abroad : {false, true}) {
    FillInkomstenverhouding(volledig.InkomstenverhoudingInitieel().Add(), abroad,
                            EncodeDate(2011, 2, 1));
  }

  const IXMLTijdvakCorrectieType correctie = eenheid.TijdvakCorrectie().Add();
  correctie.SetDatAanvTv(EncodeDate(2011, 1, 1));
  correctie.SetDatEindTv(EncodeDate(2011, 1, 31));
  FillCollectief(correctie.CollectieveAangifte(), 1250);
  FillInkomstenverhouding(correctie.InkomstenverhoudingInitieel().Add(), false,
                          EncodeDate(2011, 1, 1));
  // Insert(3) places the abroad relationship right after CollectieveAangifte, before the one just
  // added, since DatAanvTv, DatEindTv and CollectieveAangifte take indices 0 to 2.
  FillInkomstenverhouding(correctie.InkomstenverhoudingInitieel().Insert(3), true,
                          EncodeDate(2011, 1, 1));

  // Added after every other child of the period's collective return, so the saldo and TotGen come
  // after TotTeBet.
  const IXMLSaldoCorrectiesVoorgaandTijdvak saldo =
      collectief.SaldoCorrectiesVoorgaandTijdvak().Add();
  saldo.SetDatAanvTv(EncodeDate(2011, 1, 1));
  saldo.SetDatEindTv(EncodeDate(2011, 1, 31));
  saldo.SetSaldo(250);
  // TotGen = 1000 + 250 = 1250.
  collectief.SetTotGen(collectief.TotTeBet() + saldo.Saldo());
}

class return_message_schema : public testing::Test {
 protected:
  void SetUp() override {
    // Skips each schema test when xmllint cannot run, instead of failing it.
    if (const std::string why = checks::SchemaCheckUnavailable(); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(return_message_schema, CompleteMessageBuiltThroughTheNodesIsValid) {
  MessageDocument document;
  BuildMessage(document);
  // Checks against each available schema and also that no element carries an empty xmlns.
  checks::ExpectValidMessage(document.Xml());
}

// The messages written by hand from the message's rules pass every schema.
TEST_F(return_message_schema, StoredExpectedMessagesAreValid) {
  const fs::path folder = fs::path(TAVINOR_SOURCE_DIR) / "tests" / "data" / "return_message";
  int checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    // Read in binary mode so the bytes reach xmllint as stored.
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const fs::path& schema : checks::SchemaPaths()) {
      const checks::Verdict verdict = checks::Validate(schema, xml);
      EXPECT_TRUE(verdict.valid) << entry.path() << " against " << schema << ": " << verdict.output;
    }
    ++checked;
  }
  // At least three stored files must be found, so an empty or misplaced folder does not pass
  // silently.
  EXPECT_GE(checked, 3);
}

// The same check must fail on a message that breaks the schema, so that a
// passing check means something.
TEST_F(return_message_schema, BrokenMessageIsRejected) {
  MessageDocument document;
  BuildMessage(document);
  GetLoonaangifte(document)
      .AdministratieveEenheid()
      .TijdvakAangifte()
      .VolledigeAangifte()
      .CollectieveAangifte()
      .SetChildText("TotGen", "1250,00");
  for (const fs::path& schema : checks::SchemaPaths()) {
    const checks::Verdict verdict = checks::Validate(schema, document.Xml());
    EXPECT_FALSE(verdict.valid) << schema;
    EXPECT_NE(verdict.output.find("TotGen"), std::string::npos) << verdict.output;
  }
}

}  // namespace
}  // namespace tavinor::return_message

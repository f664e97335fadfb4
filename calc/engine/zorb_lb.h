#pragma once
// TZorbLb: the calculation object. One instance computes one employee's pay
// for one pay period: the period and person inputs, the fixed and relative
// components, the cumulative figures of earlier periods, and after a run the
// wages for the social insurances (SVW), wage tax (LB) and the health
// insurance (Zvw), normal and special wage tax, credits, payment
// reductions, net wage, employer cost and a list of Dutch messages.
//
// Inputs that are read and written as they are stand as public fields;
// results are read through accessors. Percentages are held as fractions and
// read and written in percent. The object can be held by a shared pointer
// (std::make_shared<TZorbLb>()) so that outside wrappers of its components
// and collections can keep it alive; components also stay valid on their
// own (see calc/components/component_collections.h).
//
// Single-threaded: calls on one object must not overlap.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/components/component_collections.h"
#include "calc/components/loon_component.h"
#include "calc/components/relatief_component.h"
#include "calc/engine/payment_reductions.h"
#include "calc/routines/wage_tax_table.h"
#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::calc {

// A run whose premiums do not settle: relative components whose bases refer
// to each other (or to themselves) at 100 % or more keep changing. The text
// names the component and is shown to the user.
class PremieBlijftVeranderen : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TZorbLb {
 public:
  TZorbLb();
  virtual ~TZorbLb();
  TZorbLb(const TZorbLb&) = delete;
  TZorbLb& operator=(const TZorbLb&) = delete;

  // --- Components ----------------------------------------------------------
  TVasteComponenten& VCColl() { return lVCColl; }
  const TVasteComponenten& VCColl() const { return lVCColl; }
  TRelatiefComponenten& RCColl() { return lRCColl; }
  const TRelatiefComponenten& RCColl() const { return lRCColl; }

  // A new fixed component: all factors 0, the next unique id, Groep 0.
  TVastComponent& AddVasteComponent();
  // The same with its four factors; T is the component class.
  template <typename T = TVastComponent>
  T& AddVasteComponentMetFactoren(double SvwFactor, double LbFactor, double NettoFactor,
                                  double WgLastenfactor) {
    T& component = lVCColl.Add<T>();
    SetFactoren(component, SvwFactor, LbFactor, NettoFactor, WgLastenfactor);
    return component;
  }
  TRelatiefComponent& AddRelatieveComponent();
  TRelatiefComponent& AddRelatieveComponentMetFactoren(double SvwFactor, double LbFactor, double NettoFactor,
                                                       double WgLastenfactor);
  // The first component with this pair, or null.
  TVastComponent* GetVastComponent(int Id, int Groep) const { return lVCColl.Find(Id, Groep); }
  TRelatiefComponent* GetRelatieveComponent(int Id, int Groep) const { return lRCColl.Find(Id, Groep); }
  bool ExistComponent(int Id, int Groep) const;
  // The id for the next component added through this object (1, 2, ...).
  int VolgendeUniekeId() { return ++lUniekeId; }

  // --- Look-ups --------------------------------------------------------------
  // voorwat -1: a fixed component's BrutoWaarde or a relative one's Premie;
  // otherwise its slnwWaarde(voorwat). Fixed components are searched first;
  // 0 when nothing matches.
  double BepaalWaardeVanId(int Id, int Groep, int voorwat) const;
  // Grondslag of the relative component (plus CumulGrondslag when asked); 0 when none.
  double BepaalGrondslagVanId(int Id, int Groep, bool inclCumulatief) const;
  // Gross of the fixed components whose SVW, LB and employer-cost factors
  // are 1 and whose net factor is 1 or 0.
  double Brutoloon() const;
  // Final levies of the savings components (codes 100 and 101).
  Currency EhSpaarloon() const;
  // Savings amounts: code 100 whole, code 101 half (whole cents, half away from zero).
  double TotaalSpaarloon() const;
  // Sum of all components' values for destination slnw; the net wage less
  // the wage tax, the employer cost with final levies less payment reductions.
  double TotaalSlnw(int slnw) const;

  // --- Calculation ---------------------------------------------------------------
  // Age, year, time factors, special tariff and final-levy percentages,
  // minimum wage and payment-reduction limits. Must run before BerekenLb.
  // A failure shows an error box; values computed before it stay.
  void PercentagesBerekenen();
  // Runs the calculation. Without PercentagesBerekenen: a warning, no
  // calculation, true. Premiums that keep changing (bases that refer to
  // each other without settling): an error box naming the component, false.
  // Any other failed run: the internal-error question (a crash report on
  // Yes) and false.
  virtual bool BerekenLb();
  // Resets the results and the message list; inputs, components and the
  // prepared percentages stay.
  void ClearData();
  // Small-jobs scheme (2010 and 2011, under 23).
  void PasKleineBanenRegelingToe();

  // --- Inputs: period and person ----------------------------------------------------
  int Tijdvak = 2;  // 0 day, 1 week, 2 four weeks, 3 month, 4 quarter, 5 year
  int Tabelkleur = 0;
  int Tariefgroep = 0;
  int Herleiding = 0;
  Date GeboorteDatum = 0;
  double Jaarloon = 0;
  double DagenSvw = 0;
  double DagenWerk = 0;
  double UrenPwk = 0;
  double MaxUrenpwk = 0;
  double UrenGewerktIvmFranchises = 0;
  int Vakantiebonnen = 0;
  bool AnoniemJn = false;
  bool ArtiestJn = false;
  bool WaJongKorting = false;
  bool ZfwJn = false;
  double LbPhPerc = 0;    // fixed wage tax percentage (in percent)
  Currency Salarysplit;   // share of the wage taxed abroad (a fraction)
  double llvkorting = 0;  // life-course leave credit of the period
  double Min23Loon = 0;
  int Regel35 = 0;
  double Regel35Max = 0;
  double Regel35Waarde = 0;
  int AantalPerioden = 0;
  double CumulLb = 0;
  double CumulLoonLb = 0;
  double CumulAk = 0;
  double CumulSpaarwinst = 0;
  double CumulDagenSvw = 0;
  double CumulLoonSvw = 0;
  double CumulZvwLoon = 0;
  double CumulAfDoor = 0;
  double CumulAfLaag = 0;
  double CumulAfOuder = 0;
  double CumulAfSchool = 0;
  double CumulAfWerk = 0;
  double CumulPremieSpaar = 0;
  double CumulPremieSpaarWg = 0;
  double CumulOht = 0;
  int Arbeidsgehandicaptenkorting = 0;
  bool Ouderenkorting50Toepassen = false;
  Currency PremiekortingVermindering;
  bool FWaoBasisOvergangsregeling = false;

  // --- Inputs: payment reductions -------------------------------------------------
  bool AfLaagJn = false;
  bool AfWerkJn = false;
  bool AfSchoolJn = false;
  bool AfdrachtSchoolKorting = false;
  bool AfdrachtSchoolCombi = false;
  bool AfdrachtSchoolStage = false;
  bool AfdrachtSchoolCombiStage = false;
  bool AfdrachtSchool25GrensJn = false;
  int AfSchoolEVC = 0;         // number of EVC procedures
  bool AfSchoolEvc1x = false;  // EVC amount granted once, not prorated
  bool AfdrachtWerk50plus = false;
  bool AfdrachtWerk311298 = false;
  int AfdrachtZeevaart = 0;  // 0 none, 1 10 %, 2 40 %, other: the value set by the client
  double AfdrachtAfwijkendLoonLB = 0;
  double AfKinderTotaal = 0;
  double AfKinderEb = 0;
  double AfKinderCumKosten = 0;
  double AfOverig = 0;

  // Where the diagnostic report goes; it is written only when this file exists.
  std::filesystem::path DiagnosticReportPath = "ComLogFile.htm";

  // --- Properties with conversions -------------------------------------------------
  Date Einddatum() const { return lEinddatum; }
  // Dates after 2012 become 31 December 2012, dates before 2003 1 January
  // 2003, each with an error box.
  void SetEinddatum(Date value);
  double ByzLbPct() const { return lByzLbPct * 100; }
  void SetByzLbPct(double percent) { lByzLbPct = percent / 100; }
  double ByzOhtPct() const { return lByzOhtPct * 100; }
  void SetByzOhtPct(double percent) { lByzOhtPct = percent / 100; }
  double EhBrutoPct() const { return lEhBrutoPct * 100; }
  void SetEhBrutoPct(double percent) { lEhBrutoPct = percent / 100; }
  double EhEnkelPct() const { return lEhEnkelPct * 100; }
  void SetEhEnkelPct(double percent) { lEhEnkelPct = percent / 100; }

  // --- Results ------------------------------------------------------------------
  double LoonSvw() const { return lLoonSvw; }
  double LoonSvwNormaal() const { return lLoonSvwNormaal; }
  double LoonLbNormaal() const { return lLoonLbNormaal; }
  double LbNormaal() const { return lLbNormaal; }
  double LoonLbByz() const { return lLoonLbByz; }
  double LbByz() const { return lLbByz; }
  double ZvwLoon() const { return lZvwLoon; }
  double Arbeidskorting() const { return lArbeidskorting; }
  double Eindheffingen() const { return lEindheffingen; }
  double AfLaagWaarde() const { return lAfdracht.AfLaagWaarde; }
  double AfWerkWaarde() const { return lAfdracht.AfWerkWaarde; }
  double AfSchoolWaarde() const { return lAfdracht.AfSchoolWaarde; }
  double AfSamenloop() const { return lAfdracht.AfSamenloop; }
  double AfLaagGrens() const { return lAfdracht.AfLaagGrens; }
  double AfWerkGrens() const { return lAfdracht.AfWerkGrens; }
  double AfSchoolGrens() const { return lAfdracht.AfSchoolGrens; }
  double AfKinderWaarde() const { return lAfKinderWaarde; }
  void SetAfKinderWaarde(double value) { lAfKinderWaarde = value; }
  double AfdrachtZeevaartWaarde() const { return lAfdrachtZeevaartWaarde; }
  void SetAfdrachtZeevaartWaarde(double value) { lAfdrachtZeevaartWaarde = value; }
  Currency Afdrachtverminderingen() const;
  double Nettoloon() const { return lNettoloon; }
  double Wglasten() const { return lWglasten; }
  double Minimumloon() const { return lMinimumloon; }
  double Tijdfactor() const { return lTijdfactor; }
  double Tijdfactor261() const { return lTijdfactor261; }
  double TijdFactorZonderVakbon() const { return lTijdFactorZonderVakbon; }
  double TijdFactorExact() const { return lTijdFactorExact; }
  bool KleineBanenRegelingToegepast() const { return lKleineBanenRegelingToegepast; }
  double Reserveringen() const { return lReserveringen; }
  const std::vector<std::string>& Meldingen() const { return lMeldingen; }

  // Working values.
  int Leeftijd() const { return lLeeftijd; }
  int Jaar() const { return lJaar; }
  bool InclBuitenNettoBruto() const { return lInclBuitenNettoBruto; }
  bool PercentagesBerekend() const { return lPercentagesBerekend; }

 protected:
  // The run itself; throws on failure (BerekenLb turns that into the question).
  void VoerBerekeningUit();
  // One complete pass over all steps.
  void RekenDoor();
  void AddMelding(std::string text) { lMeldingen.push_back(std::move(text)); }

 private:
  static void SetFactoren(TLoonComponent& component, double svw, double lb, double netto, double wg);
  void BepaalLeeftijdEnJaar();
  void BepaalTijdfactoren();
  void InitBrutowaarden();
  bool HeeftGewoneBrutoComponent() const;
  // The relative components that c reads: through its bases and the MinusId
  // and LB-cap references of c and its bases.
  std::vector<const TRelatiefComponent*> GelezenComponenten(const TRelatiefComponent& c) const;
  // Marks the relative components whose change needs another sweep: those
  // read by themselves or by a component before them in collection order.
  void BepaalHerhaling();
  void BerekenRelatieveComponenten();

  // Wage tax step (wage_tax_step.cpp).
  void BerekenZvwLoon();
  // Runs step with the time factors premiums on the Zvw wage are worked out on.
  template <class Step>
  auto OnZvwPeriod(Step step);
  void BerekenLoonbelasting();
  // The LB wage split into normal and special pay.
  struct PaySplit {
    double specialPay = 0;  // gross of the special components
    double correction = 0;  // premium correction: LB wage moved from special to normal pay
    double normalWage = 0;  // normal LB wage before the advantage rule
  };
  struct TaxMaximum;
  TableTaxArgs TableArgs() const;
  double SpecialPay() const;
  double PremiumCorrection(double specialPay);
  void VoordeelCheck(TLoonComponent& component, double normalWage, double& moved);
  double TaxSpecialPay(const PaySplit& split, TaxMaximum& maximum);
  void TaxNormalPay(TaxMaximum& maximum);
  void AddUpSpecialPay(const PaySplit& split, double moved);

  // Special components (special_components.cpp).
  void BeperkSpecialeComponenten();
  void BerekenLoonSvw();
  void BerekenSplitsComponent();

  // Payment reductions (payment_reductions.cpp).
  void BerekenAfdrachtverminderingen();
  void BepaalAfdrachtGrenzen();
  AfdrachtInvoer AfdrachtInvoerVanObject(double toetsloon) const;

  // Searches (goal_seek.cpp).
  void ZoekBrutoComponent108();
  void ZoekNettoComponenten(std::vector<std::string>& snapshot);
  void ZoekWerkgeverslastComponenten(std::vector<std::string>& snapshot);
  void ZetBuitenNettoBruto();

  // Diagnostic report (diagnostic_report.cpp); write errors are ignored.
  void SchrijfDiagnoseRapport() const;

  // Destroyed in reverse order: relative components, fixed components, messages.
  std::vector<std::string> lMeldingen;
  TVasteComponenten lVCColl;
  TRelatiefComponenten lRCColl;
  std::vector<char> lHerhaalBijWijziging;  // per relative component, for this run

  Date lEinddatum = 0;
  double lByzLbPct = 0;
  double lByzOhtPct = 0;
  double lEhBrutoPct = 0;
  double lEhEnkelPct = 0;

  double lLoonSvw = 0;
  double lLoonSvwNormaal = 0;
  double lLoonLbNormaal = 0;
  double lLbNormaal = 0;
  double lLoonLbByz = 0;
  double lLbByz = 0;
  double lZvwLoon = 0;
  double lArbeidskorting = 0;
  double lEindheffingen = 0;
  AfdrachtUitkomst lAfdracht;
  double lAfKinderWaarde = 0;
  double lAfdrachtZeevaartWaarde = 0;
  double lNettoloon = 0;
  double lWglasten = 0;
  double lMinimumloon = 0;
  double lTijdfactor = 0;
  double lTijdfactor261 = 0;
  double lTijdFactorZonderVakbon = 0;
  double lTijdFactorExact = 0;
  bool lKleineBanenRegelingToegepast = false;
  double lReserveringen = 0;

  int lLeeftijd = 0;
  int lJaar = 0;
  double lTotaleOht = 0;
  bool lPercentagesBerekend = false;
  bool lInclBuitenNettoBruto = false;
  int lUniekeId = 0;
};

}  // namespace tavinor::calc

#pragma once
// A relative component: a percentage of a base (an insurance premium, a
// pension contribution, a reimbursement). The base is the SVW wage, the Zvw
// wage, another component, a nominal amount or a sum of such bases in its
// base list, with franchises, minimum and maximum wages, year-to-date
// (cumulative) calculation and corrections.
//
// Franchises, minimum and maximum wages are yearly amounts (day amounts with
// DagBedragenJn); the period is measured as a share of the year.

#include <array>
#include <optional>
#include <string>

#include "calc/components/component_collections.h"
#include "calc/components/loon_component.h"

namespace tavinor::calc {

// Base markers: a base entry with this (Id, Groep) is the SVW or the Zvw wage.
inline constexpr int kLoonSvwId = -1;
inline constexpr int kLoonSvwGroep = -1;
inline constexpr int kZvwLoonId = -2;
inline constexpr int kZvwLoonGroep = -1;
// A component with this own pair sums the values of its bases' targets directly.
inline constexpr int kSomVanWaardenId = -102;
inline constexpr int kSomVanWaardenGroep = -102;
// Groups that measure working days (DagenWerk, CumulWerk) instead of SVW days.
inline constexpr int kGroepWerkdagen1 = -2;
inline constexpr int kGroepWerkdagen2 = -3;
// Group that counts periods on a day table.
inline constexpr int kGroepPeriodetelling = -103;

class TRelatiefComponent : public TLoonComponent {
 public:
  TRelatiefComponent();

  // --- Bases -------------------------------------------------------------
  // A new base entry (IsGrondslag, percentage 100).
  TRelatiefComponent& AddGrondslag();
  TRelatiefComponent& AddgrondslagMetparams(int id, int groep, double percentage);
  TRelatiefComponent& AddLoonSvwGrondslag();
  TRelatiefComponent& AddLoonZvwGrondslag();
  // The same, added to another collection.
  static TRelatiefComponent& Sam_Add(TRelatiefComponenten& Col, int Id, int Groep, double Pct);
  static TRelatiefComponent& Sam_AddSvw(TRelatiefComponenten& Col);
  TRelatiefComponenten& Grondslagen() { return lGrondslagen; }
  const TRelatiefComponenten& Grondslagen() const { return lGrondslagen; }
  // True when the first base is the Zvw wage.
  bool HeeftZvwGrondslag() const;
  // Grondslag minus the Nominaal of every base.
  double GrondslagExclNominaal() const;
  // The list of a composed maximum; never created, so always null.
  TRelatiefComponenten* Max_Loon_sam() const { return nullptr; }

  // The LB cap; active when MaxWaarde is not 0 (-1: the yearly default).
  void InstellenAftoppingLoonLbWaarde(double MaxWaarde, bool Afronden, int MaxId, int MaxGroep);

  // --- Calculation --------------------------------------------------------
  // Called once before the first calculation; nothing to do here.
  virtual void InvoerenXmlData() {}
  // Calculates premium and destination values; true when the premium changed.
  // Throws std::logic_error for AfrondenFranEnMax with day amounts.
  bool Berekenen();
  // The same, for a base entry.
  bool BerekenenAlsGrondslag();
  // The premium this component would have with GrSl as its period base;
  // the component itself is left as it was.
  double BerekenenMetAfwGrondslag(double GrSl);
  // Premium wage of a base measured over Tijdfactor periods (see .cpp).
  double BerekenEenPremieloon(double Grondslag, double Franchise, double Min_Loon, double Max_Loon,
                              double Saf, double Percentage, double Tijdfactor, bool Dagbedragen,
                              bool Uurbedragen, bool MagNietDoorNul, bool AfrondenFranEnMax,
                              double& ResGrondslag, double& ResFranchise) const;

  // --- Results -------------------------------------------------------------
  Currency Eindheffing() const override;  // on Premie
  // The stored SVW, LB, net or employer-cost value (0 … 3); for 4 the LB
  // value unless the first base is the Zvw wage; 0 when inactive.
  double slnwWaarde(int slnw) const override;
  double Premie() const { return lPremie; }
  double Premieloon() const { return lPremieLoon; }
  double Grondslag() const { return lGrondslag; }
  double LoonSvwWaarde() const { return slnwWaarde(kSlnwLoonSvw); }
  double LoonLbWaarde() const { return slnwWaarde(kSlnwLoonLb); }
  double NettoloonWaarde() const { return slnwWaarde(kSlnwNettoloon); }
  double WglastenWaarde() const { return slnwWaarde(kSlnwWglasten); }

  // Percentage: read and written in percent, held as a fraction.
  double Percentage() const { return lPerc * 100; }
  void SetPercentage(double percent) { lPerc = percent / 100; }
  double Fractie() const { return lPerc; }

  // The collection this component is in (null when detached).
  TRelatiefComponenten* Collectie() const { return lCollectie; }
  void SetCollectie(TRelatiefComponenten* collectie) { lCollectie = collectie; }
  // Sets (or clears) the calculation object of this component and its bases.
  void Koppel(TZorbLb* zorbLb);

  // --- Inputs ----------------------------------------------------------------
  double CumulUren = 0;  // hours worked earlier this year (hourly franchise)
  bool FranchiseVakbonCorrectie = false;
  bool MaxLoonVakbonCorrectie = false;
  bool AfrondenFranEnMax = false;  // franchise and maximum to whole cents per period
  double AfwUren = 0;              // hours overriding the object's for the hourly franchise
  bool BuitenNettoBruto = false;
  bool ByzVoordeel = false;  // try the advantage rule
  double CumulGrondslag = 0;
  double CumulPeriode = 0;
  double CumulWerk = 0;
  double CumulPremie = 0;
  bool DagBedragenJn = false;
  bool DeeltijdCorrectie = false;
  double Franchise = 0;
  bool IsGrondslag = false;  // a base entry pointing at (Id, Groep)
  bool IsZwAltis = false;
  bool JaarVan261Dagen = false;
  double Max_Loon = 0;
  bool MaxLoonLbAfronden = false;
  int MaxLoonLbGroep = 0;
  int MaxLoonLbId = 0;
  double MaxLoonLbWaarde = 0;
  bool MaxLoonLbWaardeJn = false;
  double Min_Loon = 0;
  int MinusGroep = 0;
  int MinusId = 0;
  bool NietVoor65Plus = false;
  double Nominaal = 0;
  bool ReserveringJn = false;
  double SalAfhFran = 0;  // salary-dependent franchise
  bool UurFranchise = false;
  bool WerkgeverJn = false;

  // Written by the calculation.
  double ToegepasteFranchise = 0;
  double ToegepasteGrondslag = 0;

 private:
  struct Uitkomst {
    double grondslag = 0;
    double premieloon = 0;
    double premie = 0;
    double toegepasteFranchise = 0;
    double toegepasteGrondslag = 0;
  };
  // Everything one premium-wage calculation reads: the call's figures, the
  // component's own settings and the calculation's period. The premium wage
  // is a function of these alone (BerekenPremieloon sees nothing else), so
  // they are also the key under which a result is kept.
  struct PremieloonInvoer {
    double grondslag = 0;
    double franchise = 0;
    double minLoon = 0;
    double maxLoon = 0;
    double saf = 0;
    double tijdfactor = 0;
    bool dagbedragen = false;
    bool uurbedragen = false;
    bool magNietDoorNul = false;
    bool afrondenFranEnMax = false;
    bool dagBedragenJn = false;
    bool franchiseVakbonCorrectie = false;
    bool maxLoonVakbonCorrectie = false;
    bool metBerekening = false;  // the figures below come from a calculation
    int vakantiebonnen = 0;
    double berekeningTijdfactor = 0;
    double tijdFactorZonderVakbon = 0;
    bool operator==(const PremieloonInvoer&) const = default;
  };
  struct PremieloonUitkomst {
    double premieloon = 0;
    double grondslag = 0;
    double franchise = 0;
  };
  PremieloonInvoer Invoer(double Grondslag, double Franchise, double Min_Loon, double Max_Loon, double Saf,
                          double Tijdfactor, bool Dagbedragen, bool Uurbedragen, bool MagNietDoorNul,
                          bool AfrondenFranEnMax) const;
  static PremieloonUitkomst BerekenPremieloon(const PremieloonInvoer& in);
  // The premium wage of one call site, kept for the next call with the same
  // inputs: a pass sweeps the components several times and most of them see
  // the same figures each time.
  struct PremieloonGeheugen {
    PremieloonInvoer invoer;
    std::optional<PremieloonUitkomst> uitkomst;
  };
  double Premieloon(int plaats, double Grondslag, double Franchise, double Min_Loon, double Max_Loon,
                    double Saf, double Tijdfactor, bool Dagbedragen, bool Uurbedragen, bool MagNietDoorNul,
                    double& ResGrondslag, double& ResFranchise);
  bool IsActief() const;
  // Premium and premium wage for the given period base (or the own base).
  Uitkomst BerekenPremie(const double* afwijkendeGrondslag);
  double BepaalGrondslag();
  bool Bereken();

  std::array<PremieloonGeheugen, 4> lGeheugen;
  struct PremieGeheugen {
    bool gevuld = false;
    double premieloon = 0;
    double perc = 0;
    double premie = 0;
  } lPremieGeheugen;
  bool FXmlDataVerwerkt = false;
  TRelatiefComponenten* lCollectie = nullptr;
  double lGrondslag = 0;
  TRelatiefComponenten lGrondslagen;
  double lLoonLbWaarde = 0;
  double lLoonSvwWaarde = 0;
  double lNettoloonWaarde = 0;
  double lPerc = 0;
  double lPremie = 0;
  double lPremieLoon = 0;
  double lWgLastenWaarde = 0;
};

}  // namespace tavinor::calc

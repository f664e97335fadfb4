#pragma once
// Wage components: every amount of a pay calculation. A component spreads
// its value over the destinations through factors.
//
// Components live in the collections of their calculation object (TZorbLb)
// and are held by shared pointers, so an outside holder (an automation
// wrapper) can keep one alive. A component whose calculation object is gone
// or that was cleared out of its collection is detached: its back-reference
// is empty, it keeps its last values and calculates nothing more.

#include <functional>
#include <string>

#include "platform/values/currency.h"

namespace tavinor::calc {

class TZorbLb;
class TLoonComponent;

// Destinations of a component's value.
inline constexpr int kSlnwLoonSvw = 0;    // wage for the social insurances
inline constexpr int kSlnwLoonLb = 1;     // wage for wage tax
inline constexpr int kSlnwNettoloon = 2;  // net wage
inline constexpr int kSlnwWglasten = 3;   // employer cost
inline constexpr int kSlnwLoonLbZvw = 4;  // LB wage counted for the health insurance wage

// The active check: the handler may set active to false to leave the
// component out of the calculation.
using OnCheckActiveHandler = std::function<void(const TLoonComponent& sender, bool& active)>;

class TLoonComponent {
 public:
  TLoonComponent() = default;
  virtual ~TLoonComponent() = default;
  TLoonComponent(const TLoonComponent&) = delete;
  TLoonComponent& operator=(const TLoonComponent&) = delete;

  // Final levy of this component as a Currency amount (0 without a levy).
  virtual Currency Eindheffing() const = 0;
  // The component's value for destination slnw (0 … 4); 0 when inactive.
  virtual double slnwWaarde(int slnw) const = 0;
  // The factor towards destination slnw; 0 for an unknown destination.
  virtual double slnwFactor(int slnw) const;
  // slnwWaarde(to) − slnwWaarde(from), or slnwWaarde(to) when from is -1.
  Currency slnwDiffWaarde(int slnwFrom, int slnwTo) const;

  // True unless OnCheckActive is assigned and answers false.
  bool CheckActive() const;

  // The owning calculation object; null when detached.
  TZorbLb* ZorbLb() const { return lZorbLb; }
  void SetZorbLb(TZorbLb* zorbLb) { lZorbLb = zorbLb; }

  // Special-tariff results, written by the wage tax step.
  double Lb() const { return lLb; }
  double LoonLb() const { return lLoonLb; }
  double LoonOht() const { return lLoonOht; }
  // Special tariff percentage applied, in percent.
  double ToegepastByzonderTarief() const { return lToegepastbyzTar; }
  void SetLb(double value) { lLb = value; }
  void SetLoonLb(double value) { lLoonLb = value; }
  void SetLoonOht(double value) { lLoonOht = value; }
  void SetToegepastByzonderTarief(double percent) { lToegepastbyzTar = percent; }

  // Inputs.
  bool KleineBanenRegeling = false;  // premium drops to 0 under the small-jobs scheme
  bool ByzTarief = false;            // relative component taxed at the special tariff
  double EindheffingPct = 0;         // final-levy percentage, in percent
  int Groep = 0;
  int Id = 0;
  double LoonLbFactor = 0;
  double LoonSvwFactor = 0;
  std::string Naam;
  double NettoloonFactor = 0;
  double WgLastenFactor = 0;
  OnCheckActiveHandler OnCheckActive;

 protected:
  // EindheffingPct % of amount, whole cents half away from zero.
  Currency EindheffingOver(double amount) const;

 private:
  TZorbLb* lZorbLb = nullptr;
  double lLb = 0;
  double lLoonLb = 0;
  double lLoonOht = 0;
  double lToegepastbyzTar = 0;
};

// BNW of a fixed component: how its entered amount is meant.
inline constexpr int kBnwBruto = 0;
inline constexpr int kBnwNetto = 1;
inline constexpr int kBnwWerkgeverslast = 2;
inline constexpr int kBnwSplits = 3;

// Special tariff codes (ByzCode) of a fixed component; any other non-zero
// code is the special tariff with the advantage check.
inline constexpr int kByzCodeTarief = 2;       // the special tariff, no advantage check
inline constexpr int kByzCodeEigenTarief = 3;  // the component's own percentage

// Special codes (ByzComponent) of a fixed component; any other code is an
// ordinary component.
namespace special_code {
inline constexpr int kSavingsWage = 100;             // capped by the yearly savings maximum, final levy
inline constexpr int kProfitSharing = 101;           // counts at half against the savings maximum
inline constexpr int kSplitShare = 106;              // worked out from the LB wage and the salary split
inline constexpr int kSplitWith106 = 108;            // split with the 106 component by the search
inline constexpr int kCappedAllowance = 109;         // capped per period, final levy
inline constexpr int kAllowanceExcessReported = 110;  // the excess over the untaxed maximum is reported
inline constexpr int kZvwAtEnteredValue = 111;       // counts for the Zvw wage with its entered value
inline constexpr int kNotInNormalSvwWage = 125;      // left out of the normal SVW wage
inline constexpr int kSavingsFundPayment = 126;      // no advantage advice; the savings-fund message
inline constexpr int kAbsorbsNegativeSvwWage = 150;  // gives up what a negative SVW wage needs
}  // namespace special_code

// A fixed component: an entered amount (salary, allowance, deduction, ...).
class TVastComponent : public TLoonComponent {
 public:
  // Sets Id, Groep, Naam and Waarde.
  void Instellen(int id, int groep, const std::string& naam, double waarde);

  // 0 without a levy, else EindheffingPct % of BrutoWaarde in whole cents.
  Currency Eindheffing() const override;
  // BrutoWaarde × factor for 0 … 3; for 4 the LB value, except 0 for
  // special_code::kZvwAtEnteredValue; 0 when inactive or for another destination.
  double slnwWaarde(int slnw) const override;

  double LoonSvwWaarde() const { return slnwWaarde(kSlnwLoonSvw); }
  double LoonLbWaarde() const { return slnwWaarde(kSlnwLoonLb); }
  double NettoloonWaarde() const { return slnwWaarde(kSlnwNettoloon); }
  double WglastenWaarde() const { return slnwWaarde(kSlnwWglasten); }

  // The gross value the calculation found.
  double BrutoWaarde() const { return lBrutowaarde; }
  void SetBrutoWaarde(double value) { lBrutowaarde = value; }

  // Own special tariff (ByzCode 3): read and written in percent, held as a fraction.
  double AfwByzTarPct() const { return lAfwByzTarPct * 100; }
  void SetAfwByzTarPct(double percent) { lAfwByzTarPct = percent / 100; }
  double AfwByzTarFractie() const { return lAfwByzTarPct; }

  int BNW = kBnwBruto;
  bool BuitenNettoBruto = false;  // kept out of the searches, added as gross in the final pass
  int ByzCode = 0;                // special tariff code: 1 with advantage check, 2, 3 own percentage
  int ByzComponent = 0;           // special code, special_code::…
  bool ReserveringJn = false;
  double Waarde = 0;  // the entered amount

 private:
  double lAfwByzTarPct = 0;
  double lBrutowaarde = 0;
};

}  // namespace tavinor::calc

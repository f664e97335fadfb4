// The searches of a run: the gross amount of split components (code 108 or
// BNW 3) against the split component 106, of components entered as a net
// amount, and of components entered as an employer cost. Each search stops
// after its round limit and reports a target it did not meet.

#include <cmath>

#include "calc/engine/messages.h"
#include "calc/engine/zorb_lb.h"
#include "calc/routines/rounding.h"

namespace tavinor::calc {
namespace {

constexpr int kMaxZoekRondes = 50;
constexpr double kCent = 0.01;
// A found amount counts as the target when it is the same to the cent: less
// than half a cent apart. The searches go on until then (within their round
// limits) and report only a difference that shows in cents.
constexpr double kHalveCent = 0.005;

bool OpDeCent(double gevonden, double doel) { return std::fabs(gevonden - doel) < kHalveCent; }
// Rounds without getting closer after which the employer-cost search gives up.
constexpr int kMaxStilstand = 3;
// Rounds in a row of a growing distance after which the net search gives up.
constexpr int kMaxGroei = 3;

bool IsSplitsDeel(const TVastComponent& v) {
  return (v.ByzComponent == special_code::kSplitWith106 || v.BNW == kBnwSplits) && v.Waarde != 0;
}

}  // namespace

void TZorbLb::ZoekBrutoComponent108() {
  TVastComponent* C = nullptr;
  for (TVastComponent& v : lVCColl) {
    if (v.ByzComponent == special_code::kSplitShare) C = &v;
  }
  if (C == nullptr) return;
  for (TVastComponent& K : lVCColl) {
    if (IsSplitsDeel(K)) K.SetBrutoWaarde(0);
  }
  // K and C together come to the amount entered on K plus C's starting gross.
  // K's entered BNW is left as it is, so that a next run treats it the same.
  for (TVastComponent& K : lVCColl) {
    if (!IsSplitsDeel(K)) continue;
    const double a = K.Waarde + C->BrutoWaarde();
    K.SetBrutoWaarde((a - C->BrutoWaarde()) * 0.7);
    RekenDoor();
    for (int ronde = 0; ronde < kMaxZoekRondes; ++ronde) {
      if (std::fabs(K.BrutoWaarde() + C->BrutoWaarde() - a) < kCent) break;
      K.SetBrutoWaarde(a - C->BrutoWaarde());
      RekenDoor();
    }
  }
}

void TZorbLb::ZoekNettoComponenten(std::vector<std::string>& snapshot) {
  for (TVastComponent& v : lVCColl) {
    if (v.BNW != kBnwNetto || v.Waarde == 0) continue;
    const double doel = v.Waarde + lNettoloon;
    // A target the gross cannot reach (a component that does not count in
    // the net wage but in the tax) drives the steps further apart every
    // round; the search stops when the distance has grown round after round
    // and goes back to the best gross it found, the starting one included.
    // A distance that stays the same is no reason to stop: a deduction with
    // code 150 can hold the net wage still until the gross has made room.
    double afstand = std::fabs(doel - lNettoloon);
    double besteAfstand = afstand;
    double besteBruto = v.BrutoWaarde();
    int groei = 0;
    for (int ronde = 0; ronde < kMaxZoekRondes && groei < kMaxGroei; ++ronde) {
      if (lNettoloon == doel || OpDeCent(lNettoloon, doel)) break;
      v.SetBrutoWaarde(v.BrutoWaarde() - (lNettoloon - doel));
      RekenDoor();
      const double vorige = afstand;
      afstand = std::fabs(doel - lNettoloon);
      groei = afstand > vorige ? groei + 1 : 0;
      if (afstand < besteAfstand) {
        besteAfstand = afstand;
        besteBruto = v.BrutoWaarde();
      }
    }
    // No closer than an earlier gross: back to the first that came that close.
    if (v.BrutoWaarde() != besteBruto) {
      v.SetBrutoWaarde(besteBruto);
      RekenDoor();
    }
    if (!OpDeCent(lNettoloon, doel)) {
      snapshot.push_back(Melding(MeldingId::BR001, {v.Naam, FormatBedrag(std::fabs(doel - lNettoloon))}));
    }
  }
}

void TZorbLb::ZoekWerkgeverslastComponenten(std::vector<std::string>& snapshot) {
  for (TVastComponent& v : lVCColl) {
    if (v.BNW != kBnwWerkgeverslast || v.Waarde == 0) continue;
    const double doel = v.Waarde + lWglasten;
    double factor = 1.0;
    double besteAfstand = 99999999;
    int stilstand = 0;
    double besteBruto = 0;
    for (int ronde = 0; ronde < kMaxZoekRondes && lWglasten != doel; ++ronde) {
      if (OpDeCent(lWglasten, doel)) break;
      if (stilstand >= kMaxStilstand) break;
      // The step follows the slope of the last round: gross per euro of employer cost.
      double stap = RondAfNaarBeneden(2, (doel - lWglasten) * factor);
      if (stap == 0) stap = doel > lWglasten ? kCent : -kCent;
      v.SetBrutoWaarde(v.BrutoWaarde() + stap);
      const double vorige = lWglasten;
      RekenDoor();
      factor = lWglasten != vorige ? std::fabs(stap) / std::fabs(lWglasten - vorige) : 1.0;
      const double afstand = std::fabs(doel - lWglasten);
      if (afstand >= besteAfstand) {
        ++stilstand;
      } else {
        stilstand = 0;
        besteAfstand = afstand;
        besteBruto = v.BrutoWaarde();
      }
    }
    if (std::fabs(doel - lWglasten) > besteAfstand) {
      v.SetBrutoWaarde(besteBruto);
      RekenDoor();
    }
    if (!OpDeCent(lWglasten, doel)) {
      snapshot.push_back(Melding(MeldingId::BR002, {v.Naam, FormatBedrag(std::fabs(doel - lWglasten))}));
    }
  }
}

void TZorbLb::ZetBuitenNettoBruto() {
  for (TVastComponent& v : lVCColl) {
    if (!v.BuitenNettoBruto) continue;
    v.SetBrutoWaarde(v.Waarde);
    if (v.BNW != kBnwBruto) AddMelding(Melding(MeldingId::AlleenBruto, {v.Naam}));
  }
  RekenDoor();
}

}  // namespace tavinor::calc

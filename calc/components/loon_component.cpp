/*
 * Provides the behaviour shared by wage components. A component's value goes to each destination
 * through that destination's factor. An optional handler can switch the component off. The final
 * levy is computed in exact integer arithmetic, and the fixed component answers each destination
 * from its gross value.
 */
#include "calc/components/loon_component.h"

#include "calc/routines/exact_arithmetic.h"

namespace tavinor::calc {

double TLoonComponent::slnwFactor(int slnw) const {
  switch (slnw) {
    case kSlnwLoonSvw:
      return LoonSvwFactor;
    case kSlnwLoonLb:
    case kSlnwLoonLbZvw:
      return LoonLbFactor;
    case kSlnwNettoloon:
      return NettoloonFactor;
    case kSlnwWglasten:
      return WgLastenFactor;
    default:
      return 0;
  }
}

Currency TLoonComponent::slnwDiffWaarde(int slnwFrom, int slnwTo) const {
  const Currency to = Currency::FromDouble(slnwWaarde(slnwTo));
  // A source of -1 means there is no source, so the target's value comes back unchanged. Both
  // values become Currency before the subtraction.
  if (slnwFrom == -1) return to;
  return to - Currency::FromDouble(slnwWaarde(slnwFrom));
}

bool TLoonComponent::CheckActive() const {
  bool active = true;
  if (OnCheckActive) OnCheckActive(*this, active);
  return active;
}

Currency TLoonComponent::EindheffingOver(double amount) const {
  if (EindheffingPct == 0) return Currency();
  // percent (4 decimals) × amount (4 decimals) ÷ 100, in whole cents.
  const Int128 product = Int128{ToScaled(EindheffingPct, 4)} * Currency::FromDouble(amount).raw();
  // The divisor removes the four percent decimals, the percent itself and the two sub-cent amount
  // decimals. For example, 21 % of 100 gives 210000 × 1000000 / 100000000 = 2100 cents.
  const int64_t cents = Divide(product, Int128{10000} * 100 * 100, Rounding::kHalfAwayFromZero);
  return Currency::FromRaw(cents * 100);
}

void TVastComponent::Instellen(int id, int groep, const std::string& naam, double waarde) {
  Id = id;
  Groep = groep;
  Naam = naam;
  Waarde = waarde;
}

Currency TVastComponent::Eindheffing() const { return EindheffingOver(BrutoWaarde()); }

double TVastComponent::slnwWaarde(int slnw) const {
  if (!CheckActive()) return 0;
  switch (slnw) {
    case kSlnwLoonSvw:
    case kSlnwLoonLb:
    case kSlnwNettoloon:
    case kSlnwWglasten:
      return BrutoWaarde() * slnwFactor(slnw);
    case kSlnwLoonLbZvw:
      return ByzComponent == special_code::kZvwAtEnteredValue ? 0 : BrutoWaarde() * LoonLbFactor;
    default:
      return 0;
  }
}

}  // namespace tavinor::calc

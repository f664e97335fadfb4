/*
 * Writes the collective totals and the per-employee elements of a return message from the records.
 * The order of the collective totals and of the per-period employee amounts is built once, on
 * first use, from the place numbers in collectief.def and nominatief.def. Each fill routine then
 * walks its list and writes the elements in place order. Optional elements are left out by
 * per-element conditions. VulWerknemer runs the person, period, sector and amounts steps in turn
 * and tags any value error with the employee's sofinummer.
 */
#include "return_message/assembly/element_fill.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "return_message/assembly/period_corrections.h"
#include "return_message/nodes/value_formats.h"

namespace tavinor::return_message {
namespace {

// The children of a description file that have a place in the message, in
// message order.
template <class Child, size_t n>
std::vector<Child> InMessageOrder(const Child (&all)[n]) {
  std::vector<Child> placed;
  for (const Child& child : all) {
    // Entries with place 0 (spare, not sent, or of a kind without a child) are dropped. The stable
    // sort keeps the .def order among entries with equal places.
    if (child.place != 0) placed.push_back(child);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Child& a, const Child& b) { return a.place < b.place; });
  return placed;
}

// A child of CollectieveAangifte that holds a total of the collective record.
struct CollectiveChild {
  // kAlways writes the total even when it is 0, and kNotZero writes it only when it is not 0.
  // kWithFundGroups also writes the Wgf groups that follow it.
  enum When { kAlways, kNotZero, kWithFundGroups };
  int place = 0;  // 0: no child of its own
  const char* element = nullptr;
  When when = kAlways;
  int32_t TLA_Collectief::*field = nullptr;

  constexpr CollectiveChild Of(int32_t TLA_Collectief::*total) const {
    CollectiveChild child = *this;
    child.field = total;
    return child;
  }
  constexpr CollectiveChild Of(Date TLA_Collectief::*) const { return *this; }
};

// The written totals of collectief.def in message order.
const std::vector<CollectiveChild>& CollectiveChildren() {
  // Built once by the first caller as a function-local static; every later call returns the same
  // vector.
  static const auto children = [] {
#define ROVENA_CHILD_Sent(place, Element) CollectiveChild{place, #Element, CollectiveChild::kAlways}
#define ROVENA_CHILD_NotZero(place, Element) CollectiveChild{place, #Element, CollectiveChild::kNotZero}
#define ROVENA_CHILD_FundGroups(place, Element) \
  CollectiveChild{place, #Element, CollectiveChild::kWithFundGroups}
#define ROVENA_CHILD_Spare(Element) CollectiveChild{}
#define ROVENA_CHILD_NotSent CollectiveChild{}
// Each ROVENA_COLLECTIEF line of the .def expands to
// ROVENA_CHILD_<message>.Of(&TLA_Collectief::field). A Sent(place, Element) entry thus gives a
// kAlways child at that place, with the element's name as text, bound through Of to the record's
// field.
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_CHILD_##message.Of(&TLA_Collectief::field),
    const CollectiveChild all[] = {
#include "return_data/records/collectief.def"
    };
#undef ROVENA_COLLECTIEF
#undef ROVENA_CHILD_Sent
#undef ROVENA_CHILD_NotZero
#undef ROVENA_CHILD_FundGroups
#undef ROVENA_CHILD_Spare
#undef ROVENA_CHILD_NotSent
    return InMessageOrder(all);
  }();
  return children;
}

// A child of Werknemergegevens that holds a field of the per-period record:
// an amount or a count.
struct WerknemergegevensChild {
  int place = 0;  // 0: not a child of Werknemergegevens
  const char* element = nullptr;
  Currency TLA_Nominatief::*amount = nullptr;
  uint32_t TLA_Nominatief::*count = nullptr;

  constexpr WerknemergegevensChild Of(Currency TLA_Nominatief::*field) const {
    WerknemergegevensChild child = *this;
    child.amount = field;
    return child;
  }
  constexpr WerknemergegevensChild Of(uint32_t TLA_Nominatief::*field) const {
    WerknemergegevensChild child = *this;
    child.count = field;
    return child;
  }
  template <class Other>
  constexpr WerknemergegevensChild Of(Other TLA_Nominatief::*) const {
    return *this;
  }
};

// The sent fields of nominatief.def in message order.
const std::vector<WerknemergegevensChild>& WerknemergegevensChildren() {
  static const auto children = [] {
#define ROVENA_CHILD_Sent(place, Element) WerknemergegevensChild{place, #Element}
#define ROVENA_CHILD_Spare(Element) WerknemergegevensChild{}
#define ROVENA_CHILD_NotSent WerknemergegevensChild{}
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_CHILD_##message.Of(&TLA_Nominatief::field),
    const WerknemergegevensChild all[] = {
#include "return_data/records/nominatief.def"
    };
#undef ROVENA_NOMINATIEF
#undef ROVENA_CHILD_Sent
#undef ROVENA_CHILD_Spare
#undef ROVENA_CHILD_NotSent
    return InMessageOrder(all);
  }();
  return children;
}

void FillWgf(const IXMLWgf& wgf, int32_t risgrp, int32_t prlnwgf, int32_t prwgf) {
  wgf.SetRisGrp(risgrp);
  wgf.SetPrLnWgf(prlnwgf);
  wgf.SetPrWgf(prwgf);
}

void VulAdres(const IXMLNatuurlijkPersoon& persoon, const TLA_Werknemer& w) {
  // An empty LandCd selects the domestic address; any country code selects the foreign one.
  if (w.LandCd.empty()) {
    if (w.Str.empty() && w.HuisNr == 0 && w.HuisNrToev.empty() && w.Pc.empty() &&
        w.Woonpl.empty()) {
      return;  // an empty AdresBinnenland would say nothing
    }
    const IXMLAdresBinnenlandType adres = persoon.AdresBinnenland();
    if (!w.Str.empty()) adres.SetStr(Utf8(w.Str));
    if (w.HuisNr != 0) adres.SetHuisNr(w.HuisNr);
    if (!w.HuisNrToev.empty()) adres.SetHuisNrToev(Utf8(w.HuisNrToev));
    if (!w.Pc.empty()) adres.SetPc(Utf8(w.Pc));
    if (!w.Woonpl.empty()) adres.SetWoonpl(Utf8(w.Woonpl));
    return;
  }
  const IXMLAdresBuitenlandType adres = persoon.AdresBuitenland();
  if (!w.Str.empty()) adres.SetStr(Utf8(w.Str));
  // Abroad the house number is text, so the number is formatted first. HuisNrToev is written only
  // at home; Reg and LandCd are written only abroad, and LandCd is written there in every case.
  if (w.HuisNr != 0) adres.SetHuisNr(FormatInteger(w.HuisNr));
  if (!w.Pc.empty()) adres.SetPc(Utf8(w.Pc));
  if (!w.Woonpl.empty()) adres.SetWoonpl(Utf8(w.Woonpl));
  if (!w.Regio.empty()) adres.SetReg(Utf8(w.Regio));
  adres.SetLandCd(Utf8(w.LandCd));
}

}  // namespace

void VulCollectieveAangifte(const IXMLCollectieveAangifteType& node, const TLA_Collectief& c,
                            BuildState& state, std::optional<int32_t> oud_totaal) {
  for (const CollectiveChild& child : CollectiveChildren()) {
    const int32_t value = c.*child.field;
    switch (child.when) {
      case CollectiveChild::kAlways: node.SetChildText(child.element, FormatInteger(value)); break;
      case CollectiveChild::kNotZero:
        if (value != 0) node.SetChildText(child.element, FormatInteger(value));
        break;
      case CollectiveChild::kWithFundGroups:
        // The first sector fund group is in use when it holds any amount; the
        // second when it names a sector or a risk group. The second is always
        // a new element, after the first.
        if (value != 0 || c.PrLnWgf1 != 0 || c.PrWgf1 != 0) {
          node.SetChildText(child.element, FormatInteger(value));
          FillWgf(node.Wgf(), c.RisGrp1, c.PrLnWgf1, c.PrWgf1);
        }
        // Sect2 or RisGrp2 decides the second group even when the first group was not written.
        // PrLnWgf2 and PrWgf2 are then written whatever their value.
        if (c.Sect2 != 0 || c.RisGrp2 != 0) {
          FillWgf(IXMLWgf(node.AddChild("Wgf")), c.RisGrp2, c.PrLnWgf2, c.PrWgf2);
        }
        break;
    }
  }
  // The period's own return passes nullopt and gets no balance line. When a total is given, the
  // TotTeBet just written into this node is handed on for the comparison.
  if (oud_totaal) VoegSaldoCorrectieToe(state, c, node.TotTeBet(), *oud_totaal);
}

void VulInkomstenverhouding(const IXMLInkomstenverhoudingInitieelType& iv, const TLA_Werknemer& w) {
  iv.SetNumIV(w.NumIV);
  iv.SetDatAanv(w.DatAanv);
  if (w.Uitdienst != 0) iv.SetDatEind(w.Uitdienst);
  iv.SetPersNr(Utf8(w.PersNr));

  const IXMLNatuurlijkPersoon persoon = iv.NatuurlijkPersoon();
  persoon.SetSofiNr(SofiNrGetal(w.SofiNr));
  if (!w.Voorl.empty()) persoon.SetVoorl(AlleenLetters(w.Voorl));
  if (!w.Voorv.empty()) persoon.SetVoorv(Utf8(w.Voorv));
  if (!w.SignNm.empty()) persoon.SetSignNm(Utf8(w.SignNm));
  if (w.Gebdat != 0) persoon.SetGebdat(w.Gebdat);
  if (w.Nat != 0) persoon.SetNat(w.Nat);
  // Gesl is written whatever its value, while the other person fields are left out when they are
  // empty or 0.
  persoon.SetGesl(w.Gesl);
  VulAdres(persoon, w);
}

void VulInkomstenperiode(const IXMLInkomstenperiodeInitieelType& p, const TLA_Werknemer& w,
                         Date eerste_dag) {
  // Kinds of income above 18, and 17, have no kind of labour relation.
  const bool met_aard = w.SrtIV <= 18 && w.SrtIV != 17;
  p.SetDatAanv(eerste_dag);
  p.SetSrtIV(w.SrtIV);
  if (met_aard) p.SetCdAard(w.CdAard);
  if (!w.CdInvlVpl.empty()) p.SetCdInvlVpl(Utf8(w.CdInvlVpl));
  if (met_aard) p.SetCdBepTd(w.CdBepTd);
  p.SetFsIndFZ(w.FsIndFZ);
  p.SetCAO(w.CAO);
  p.SetIndPkAgh(w.IndPkAgh);
  p.SetIndPkNwArbvOudWn(w.IndPkNwArbvOudWn);
  p.SetIndPkInDnstOudWn(w.IndPkInDnstOudWn);
  p.SetIndLhKort(w.IndLhKort);
  if (!w.CdRdnGnBijt.empty()) p.SetCdRdnGnBijt(Utf8(w.CdRdnGnBijt));
  p.SetLbTab(Utf8(w.LbTab));
  p.SetIndWAO(w.IndWAO);
  p.SetIndWW(w.IndWW);
  p.SetIndZW(w.IndZW);
  p.SetIndPma(w.IndPma);
  p.SetIndWgldOudRegl(w.IndWgldOudRegl);
  p.SetCdZvw(w.CdZvw);
  p.SetIndVakBn(w.IndVakBn);
  // IndSA71 and IndSA72 are written as false for every employee; they are not taken from the
  // record.
  p.SetIndSA71(false);
  p.SetIndSA72(false);
  p.SetIndSA43(w.IndSA43);
  p.SetIndSA03(w.IndSA03);
  if (!w.CdIncInkVerm.empty()) p.SetCdIncInkVerm(Utf8(w.CdIncInkVerm));
}

SectorBedragen SectorBedragenVan(const TLA_Nominatief* record) {
  if (record == nullptr) return {};
  return {BedragTekst(record->PrLnPrSectFnds), BedragTekst(record->PrWgf)};
}

void VulSectorRisicogroep(const IXMLInkomstenverhoudingInitieelType& iv, const TLA_Werknemer& w,
                          Date eerste_dag, const SectorBedragen& bedragen) {
  if (w.Sect == 0) return;
  const IXMLSectorRisicogroepType sector = iv.SectorRisicogroep().Add();
  // The later date wins. An employee who starts after eerste_dag starts the group on their own
  // start date; one employed earlier starts it on eerste_dag.
  sector.SetDatAanv(w.DatAanv >= eerste_dag ? w.DatAanv : eerste_dag);
  sector.SetSect(w.Sect);
  sector.SetRisGrp(w.RisGrp);
  sector.SetPrLnPrSectFnds(bedragen.PrLnPrSectFnds);
  sector.SetPrWgf(bedragen.PrWgf);
}

void VulWerknemergegevens(const IXMLWerknemergegevensType& g, const TLA_Nominatief& n) {
  // Exactly one of the two: the unemployment fund contribution when the
  // employee is insured for it, else the Ufo contribution (also when 0).
  const bool awf = n.PrAWF.raw() != 0 || n.PrWgf.raw() != 0 || n.PrLnWao.raw() != 0;
  for (const WerknemergegevensChild& child : WerknemergegevensChildren()) {
    if (child.element == std::string_view("PrAWF") && !awf) continue;
    if (child.element == std::string_view("PrUFO") && awf) continue;
    if (child.amount != nullptr) {
      // A child with an amount pointer is written as an amount; any other child is read through
      // its count pointer.
      g.SetChildText(child.element, FormatAmount(n.*child.amount));
    } else {
      // Counts are Cardinals: written as the unsigned number they hold.
      g.SetChildText(child.element, FormatInteger(n.*child.count));
    }
  }
}

void VulWerknemer(const IXMLInkomstenverhoudingInitieelType& iv, const TLA_Werknemer& werknemer,
                  const TLA_Nominatief* record, Date eerste_dag) {
  try {
    // The four steps fill iv in turn: first the relationship and the person, then a new period,
    // then the sector group, and last the amounts.
    VulInkomstenverhouding(iv, werknemer);
    VulInkomstenperiode(iv.Inkomstenperiode().Add(), werknemer, eerste_dag);
    VulSectorRisicogroep(iv, werknemer, eerste_dag, SectorBedragenVan(record));
    if (record != nullptr) VulWerknemergegevens(iv.Werknemergegevens(), *record);
  } catch (const MessageValueError& error) {
    // The rethrown error keeps the inner message after the sofinummer, so a bad value names both
    // the employee and the problem.
    throw MessageValueError("Werknemer met sofinummer " + Utf8(werknemer.SofiNr) + ": " +
                            error.what());
  }
}

}  // namespace tavinor::return_message

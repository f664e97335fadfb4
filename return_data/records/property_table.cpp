#include "return_data/records/property_table.h"

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/values/text.h"

namespace tavinor::rovena {
namespace {

using A = TLA_Aangifte;
using W = TLA_Werknemer;
using N = TLA_Nominatief;
using C = TLA_Collectief;

const std::array<Property<A>, 9> kAangifte = {{
    {"LhNr", &A::LhNr, 1},
    {"NmIP", &A::NmIP, 2},
    {"Contactpersoon", &A::Contactpersoon, 3},
    {"Telefoonnummer", &A::Telefoonnummer, 4},
    {"PeriodeID", &A::PeriodeID},
    {"BerichtID", &A::BerichtID},
    {"TotaalGeneraal", &A::TotaalGeneraal},
    {"Correcties", &A::Correcties},
    {"VolgNr", &A::VolgNr},
}};

const std::array<Property<W>, 43> kWerknemer = {{
    {"CAO", &W::CAO},
    {"CdAard", &W::CdAard},
    {"IndPkAgh", &W::IndPkAgh},
    {"IndPkNwArbvOudWn", &W::IndPkNwArbvOudWn},
    {"IndPkInDnstOudWn", &W::IndPkInDnstOudWn},
    {"IndPma", &W::IndPma},
    {"IndWgldOudRegl", &W::IndWgldOudRegl},
    {"CdBepTd", &W::CdBepTd},
    {"CdIncInkVerm", &W::CdIncInkVerm},
    {"CdZvw", &W::CdZvw},
    {"DatAanv", &W::DatAanv},
    {"Gebdat", &W::Gebdat},
    {"Gesl", &W::Gesl},
    {"HuisNr", &W::HuisNr},
    {"HuisNrToev", &W::HuisNrToev},
    {"IndLhKort", &W::IndLhKort},
    {"IndRgmlArb", &W::IndRgmlArb},
    {"IndSA03", &W::IndSA03},
    {"IndSA43", &W::IndSA43},
    {"IndVakBn", &W::IndVakBn},
    {"IndWAO", &W::IndWAO},
    {"IndWW", &W::IndWW},
    {"IndZW", &W::IndZW},
    {"LandCd", &W::LandCd, 1},
    {"CdRdnGnBijt", &W::CdRdnGnBijt},
    {"LbTab", &W::LbTab},
    {"Nat", &W::Nat},
    {"Pc", &W::Pc, 2},
    {"Regio", &W::Regio, 3},
    {"SignNm", &W::SignNm, 4},
    {"SofiNr", &W::SofiNr, 5},
    {"SrtIV", &W::SrtIV},
    {"Str", &W::Str, 6},
    {"Voorl", &W::Voorl, 7},
    {"Voorv", &W::Voorv, 8},
    {"Woonpl", &W::Woonpl, 9},
    {"CdInvlVpl", &W::CdInvlVpl},
    {"PersNr", &W::PersNr, 10},
    {"Uitdienst", &W::Uitdienst},
    {"Sect", &W::Sect},
    {"RisGrp", &W::RisGrp},
    {"FsIndFZ", &W::FsIndFZ},
    {"NumIV", &W::NumIV},
}};

const std::array<Property<N>, 38> kNominatief = {{
    {"AantSV", &N::AantSV},
    {"AantVerlU", &N::AantVerlU},
    {"BijdrZvw", &N::BijdrZvw},
    {"DatAanvTv", &N::DatAanvTv},
    {"DatEindTv", &N::DatEindTv},
    {"ExtrSal", &N::ExtrSal},
    {"IngLbPh", &N::IngLbPh},
    {"LnInGld", &N::LnInGld},
    {"LnLbPh", &N::LnLbPh},
    {"LnOwrk", &N::LnOwrk},
    {"LnSV", &N::LnSV},
    {"LnTabBB", &N::LnTabBB},
    {"PrLnPrSectFnds", &N::PrLnPrSectFnds},
    {"PrLnWao", &N::PrLnWao},
    {"PrLnWaoWga", &N::PrLnWaoWga},
    {"PrLnWwAwf", &N::PrLnWwAwf},
    {"PrLnUfo", &N::PrLnUfo},
    {"OpgRchtExtrSal", &N::OpgRchtExtrSal},
    {"OpgRchtVakBsl", &N::OpgRchtVakBsl},
    {"PrAWF", &N::PrAWF},
    {"prUFO", &N::prUFO},
    {"PrWAOAof", &N::PrWAOAof},
    {"PrWAOAok", &N::PrWAOAok},
    {"PrWgf", &N::PrWgf},
    {"Reisk", &N::Reisk},
    {"RisGrp", &N::RisGrp},
    {"Sector", &N::Sector},
    {"VakBsl", &N::VakBsl},
    {"VergZvw", &N::VergZvw},
    {"VerrArbKrt", &N::VerrArbKrt},
    {"WrdLn", &N::WrdLn},
    {"PeriodeID", &N::PeriodeID},
    {"WrdPrGebrAut", &N::WrdPrGebrAut},
    {"WrknBijdrAut", &N::WrknBijdrAut},
    {"WgBijdrKO", &N::WgBijdrKO},
    {"LvLpReg", &N::LvLpReg},
    {"LvLpRegToeg", &N::LvLpRegToeg},
    {"VerstrAanv", &N::VerstrAanv},
}};

const std::array<Property<C>, 46> kCollectief = {{
    {"PkAgh", &C::PkAgh},
    {"PkNwArbvOudWn", &C::PkNwArbvOudWn},
    {"PkInDnstOudWn", &C::PkInDnstOudWn},
    {"AVArboNP", &C::AVArboNP},
    {"AVBetOV", &C::AVBetOV},
    {"AVLgdWerkl", &C::AVLgdWerkl},
    {"AVOnd", &C::AVOnd},
    {"AVZeev", &C::AVZeev},
    {"DatAanvTv", &C::DatAanvTv},
    {"DatEindTv", &C::DatEindTv},
    {"EHBmVerg", &C::EHBmVerg},
    {"EHFeest", &C::EHFeest},
    {"EHLnBestKar", &C::EHLnBestKar},
    {"EHLnNat", &C::EHLnNat},
    {"EHPubUitk", &C::EHPubUitk},
    {"EHSpLn", &C::EHSpLn},
    {"EHSpPr", &C::EHSpPr},
    {"EHGebrAuto", &C::EHGebrAuto},
    {"EHVUT", &C::EHVUT},
    {"EHOvsFrfWrkkstrg", &C::EHOvsFrfWrkkstrg},
    {"IngBijdrZvw", &C::IngBijdrZvw},
    {"IngLbPh", &C::IngLbPh},
    {"PrAWF", &C::PrAWF},
    {"PrLnAWF", &C::PrLnAWF},
    {"PrLnUFO", &C::PrLnUFO},
    {"PrLnWAOAof", &C::PrLnWAOAof},
    {"PrLnWaoPma", &C::PrLnWaoPma},
    {"PrLnWAOAok", &C::PrLnWAOAok},
    {"PrUFO", &C::PrUFO},
    {"PrWAOAof", &C::PrWAOAof},
    {"PrWAOAok", &C::PrWAOAok},
    {"TotGen", &C::TotGen},
    {"TotLnLbPh", &C::TotLnLbPh},
    {"TotLnSV", &C::TotLnSV},
    {"TotTeBet", &C::TotTeBet},
    {"TotVergZvw", &C::TotVergZvw},
    {"VrlAVSO", &C::VrlAVSO},
    {"PeriodeID", &C::PeriodeID},
    {"Sect1", &C::Sect1},
    {"Sect2", &C::Sect2},
    {"RisGrp1", &C::RisGrp1},
    {"RisGrp2", &C::RisGrp2},
    {"PrLnWgf1", &C::PrLnWgf1},
    {"PrLnWgf2", &C::PrLnWgf2},
    {"PrWgf1", &C::PrWgf1},
    {"PrWgf2", &C::PrWgf2},
}};

struct CaseInsensitiveHash {
  size_t operator()(std::string_view text) const {
    size_t hash = 14695981039346656037u;  // FNV-1a
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211u;
    return hash;
  }
};

struct CaseInsensitiveEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoringAsciiCase(a, b); }
};

// Names to positions, built once per record type; the keys view the table's
// own names, which live for the whole program.
template <class Record>
const auto& NameIndex() {
  static const auto index = [] {
    std::unordered_map<std::string_view, size_t, CaseInsensitiveHash, CaseInsensitiveEqual> map;
    const auto table = PropertiesOf<Record>();
    for (size_t i = 0; i < table.size(); ++i) map.emplace(table[i].name, i);
    return map;
  }();
  return index;
}

}  // namespace

std::span<const Property<TLA_Aangifte>> AangifteProperties() { return kAangifte; }
std::span<const Property<TLA_Werknemer>> WerknemerProperties() { return kWerknemer; }
std::span<const Property<TLA_Nominatief>> NominatiefProperties() { return kNominatief; }
std::span<const Property<TLA_Collectief>> CollectiefProperties() { return kCollectief; }

template <class Record>
const Property<Record>* FindProperty(std::string_view name) {
  const auto& index = NameIndex<Record>();
  const auto found = index.find(name);
  return found == index.end() ? nullptr : &PropertiesOf<Record>()[found->second];
}

template <class Record>
void SetValue(Record& record, const Property<Record>& property, PropertyValue value) {
  if (value.index() != property.field.index()) {
    throw std::invalid_argument("property " + std::string(property.name) + " takes a value of type " +
                                TypeName(property.type()) + ", not " +
                                TypeName(static_cast<PropertyType>(value.index())));
  }
  if constexpr (requires { record.SetIndexedText(1, std::u16string_view()); }) {
    if (property.index != 0) {
      record.SetIndexedText(property.index, std::get<Text>(value));
      return;
    }
  }
  std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(record.*member)>;
        record.*member = std::move(std::get<Field>(value));
      },
      property.field);
}

template <class Record>
void SetValue(Record& record, std::string_view name, PropertyValue value) {
  const Property<Record>* property = FindProperty<Record>(name);
  if (property == nullptr) throw std::invalid_argument("unknown property " + std::string(name));
  SetValue(record, *property, std::move(value));
}

const char* TypeName(PropertyType type) {
  switch (type) {
    case PropertyType::Integer: return "Integer";
    case PropertyType::Cardinal: return "Cardinal";
    case PropertyType::Boolean: return "Boolean";
    case PropertyType::Char: return "Char";
    case PropertyType::Currency: return "Currency";
    case PropertyType::Date: return "Date";
    case PropertyType::Text: return "Text";
  }
  return "?";
}

#define TAVINOR_PROPERTY_TABLE_FOR(Record)                                               \
  template const Property<Record>* FindProperty<Record>(std::string_view);               \
  template void SetValue<Record>(Record&, const Property<Record>&, PropertyValue);       \
  template void SetValue<Record>(Record&, std::string_view, PropertyValue);

TAVINOR_PROPERTY_TABLE_FOR(TLA_Aangifte)
TAVINOR_PROPERTY_TABLE_FOR(TLA_Werknemer)
TAVINOR_PROPERTY_TABLE_FOR(TLA_Nominatief)
TAVINOR_PROPERTY_TABLE_FOR(TLA_Collectief)

}  // namespace tavinor::rovena

#include "tools/kalvor/interface_members.h"

#include <array>
#include <cstring>

#include "platform/values/text.h"

namespace kalvor_client {
namespace {

constexpr ValueType I = ValueType::Int;
constexpr ValueType R = ValueType::Double;
constexpr ValueType B = ValueType::Bool;
constexpr ValueType D = ValueType::Date;
constexpr ValueType T = ValueType::Text;
constexpr bool RO = false;  // read-only
constexpr bool RW = true;   // read and write

// Properties in function-table order; methods and members with arguments are
// called by name where they are needed.
constexpr Property kKalvor[] = {
    {"Tijdvak", I, RW},
    {"Tabelkleur", I, RW},
    {"Einddatum", D, RW},
    {"Geboortedatum", D, RW},
    {"Tariefgroep", I, RW},
    {"Jaarloon", R, RW},
    {"Herleiding", I, RW},
    {"DagenSvw", R, RW},
    {"OhtType", I, RW},
    {"AfLaagJn", B, RW},
    {"AfDoorJn", B, RW},
    {"AfWerkJn", B, RW},
    {"AfSchoolJn", B, RW},
    {"UrenPwk", R, RW},
    {"LoonSvw", R, RO},
    {"LoonOhtNormaal", R, RO},
    {"OhtNormaal", R, RO},
    {"LoonOhtByz", R, RO},
    {"LoonLbNormaal", R, RO},
    {"LbNormaal", R, RO},
    {"OhtByz", R, RO},
    {"LoonLbByz", R, RO},
    {"LbByz", R, RO},
    {"AfLaagWaarde", R, RO},
    {"AfDoorWaarde", R, RO},
    {"AfWerkWaarde", R, RO},
    {"AfSchoolWaarde", R, RO},
    {"Nettoloon", R, RO},
    {"WgLasten", R, RO},
    {"MinLoon23Maand", R, RW},
    {"AfKinderKosten", R, RW},
    {"AfKinderEb", R, RW},
    {"AfKinderWaarde", R, RW},
    {"AfOverig", R, RW},
    {"AfAfwijkendLoonLb", R, RW},
    {"PctEhEnkel", R, RW},
    {"PctEhBruto", R, RW},
    {"PctOhtByz", R, RW},
    {"PctLbByz", R, RW},
    {"Minimumloon", R, RO},
    {"Brutoloon", R, RO},
    {"EhSpaarloon", R, RO},
    {"EhWinstdeling", R, RO},
    {"AfLaagGrens", R, RO},
    {"AfDoorgrens", R, RO},
    {"AfWerkGrens", R, RO},
    {"AfSchoolGrens", R, RO},
    {"MaxUrenPwk", R, RW},
    {"CumulOht", R, RW},
    {"ZfwJn", B, RW},
    {"Tijdfactor", R, RO},
    {"CumulSpaarWinst", R, RW},
    {"CumulPremieSpaar", R, RW},
    {"CumulPremieSpaarWg", R, RW},
    {"MeldingCount", I, RO},
    {"AfOuderJn", B, RW},
    {"AfOuderGrens", R, RW},
    {"AfOuderWaarde", R, RW},
    {"AfWerk98Jn", B, RW},
    {"AfWerk50plus", B, RW},
    {"AfSchool25GrensJn", B, RW},
    {"AnoniemJn", B, RW},
    {"LbPhPerc", R, RW},
    {"CumLoonLb", R, RW},
    {"CumLb", R, RW},
    {"IsArtiest", B, RW},
    {"Vakantiebonnen", I, RW},
    {"Arbeidskorting", R, RO},
    {"WajongKorting", B, RW},
    {"AfSchoolKorting", B, RW},
    {"AfZeevaart", I, RW},
    {"AfZeevaartWaarde", R, RW},
    {"UrenGewerktIvmFranchises", R, RW},
    {"AfKinderCumKosten", R, RW},
    {"AfSchoolCombi", B, RW},
    {"CumAk", R, RW},
    {"LoonZvw", R, RO},
    {"AfSchoolStage", B, RW},
    {"Llvkorting", R, RW},
    {"AfSchoolCombiStage", B, RW},
    {"DagenWerk", R, RW},
    {"KleineBanenRegelingToegepast", B, RW},
    {"Salarysplit", R, RW},
    {"Versie", I, RO},
};

constexpr Property kVastComponent[] = {
    {"Id", I, RW},
    {"Groep", I, RW},
    {"waarde", R, RW},
    {"BNW", I, RW},
    {"AfwijkendBijzonderPct", R, RW},
    {"ByzCode", I, RW},
    {"EindheffingPct", R, RW},
    {"LoonSvwFactor", R, RW},
    {"LoonLbFactor", R, RW},
    {"NettoloonFactor", R, RW},
    {"WgLastenFactor", R, RW},
    {"ReserveringJn", B, RW},
    {"BrutoWaarde", R, RO},
    {"Oht", R, RO},
    {"Lb", R, RO},
    {"LoonOht", R, RO},
    {"LoonLb", R, RO},
    {"Eindheffing", R, RO},
    {"ToegepastBijzPct", R, RO},
    {"LoonSvwWaarde", R, RO},
    {"LoonLbWaarde", R, RO},
    {"NettoloonWaarde", R, RO},
    {"WgLastenWaarde", R, RO},
    {"Naam", T, RW},
    {"ByzComponent", I, RW},
    {"BuitenNettoBrutoHouden", B, RW},
    {"KleineBanenRegeling", B, RW},
};

constexpr Property kRelatiefComponent[] = {
    {"Id", I, RW},
    {"Naam", T, RW},
    {"Percentage", R, RW},
    {"Franchise", R, RW},
    {"Min_Loon", R, RW},
    {"Max_Loon", R, RW},
    {"SalAfhFranchise", R, RW},
    {"MinusPremieId", I, RW},
    {"MinusPremieGroep", I, RW},
    {"Groep", I, RW},
    {"Nominaal", R, RW},
    {"CumulatievePremie", R, RW},
    {"DagbedragenJn", B, RW},
    {"WerkgeverJn", B, RW},
    {"LoonSvwFactor", R, RW},
    {"LoonLbFactor", R, RW},
    {"NettoloonFactor", R, RW},
    {"WgLastenFactor", R, RW},
    {"ReserveringJn", B, RW},
    {"Premie", R, RO},
    {"Premieloon", R, RO},
    {"Grondslag", R, RO},
    {"GrondslagJn", B, RW},
    {"DeeltijdCorrectie", B, RW},
    {"CumulatieveGrondslag", R, RW},
    {"CumulatievePeriode", R, RW},
    {"LoonSvwWaarde", R, RO},
    {"LoonLbWaarde", R, RO},
    {"NettoloonWaarde", R, RO},
    {"WgLastenWaarde", R, RO},
    {"IsZwAltis", B, RW},
    {"NietVoor65Plus", B, RW},
    {"ByzTarief", B, RW},
    {"Lb", R, RO},
    {"LoonLb", R, RO},
    {"ToegepastBijzPct", R, RO},
    {"BuitenNettoBruto", B, RW},
    {"GrondslagExclNominaal", R, RO},
    {"UurFranchise", B, RW},
    {"AfwUren", R, RW},
    {"ByzVoordeel", B, RW},
    {"EindheffingPct", R, RW},
    {"Eindheffing", R, RO},
    {"AfrondenFranEnMax", B, RW},
    {"JaarVan261Dagen", B, RW},
    {"CumulatieveWerk", R, RW},
    {"KleineBanenRegeling", B, RW},
    {"CumulUren", R, RW},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) { return tavinor::EqualsIgnoringAsciiCase(a, b); }

// A hash that ignores case: the bit that tells 'a' from 'A' is set in
// every byte. Other bytes may then collide; that only costs a probe.
std::size_t FoldedHash(std::string_view name) {
  constexpr uint64_t kCaseBits = 0x2020202020202020ull;
  uint64_t hash = name.size();
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, sizeof word);
    hash = (hash ^ (word | kCaseBits)) * 0x9E3779B97F4A7C15ull;
  }
  uint64_t tail = 0;
  if (i < name.size()) std::memcpy(&tail, name.data() + i, name.size() - i);
  hash = (hash ^ (tail | kCaseBits)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace

InterfaceProperties::InterfaceProperties(std::string_view name, std::span<const Property> list)
    : interface_name(name), properties(list) {
  std::size_t size = 16;
  while (size < 2 * list.size()) size *= 2;
  slots_.assign(size, -1);
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::size_t slot = FoldedHash(list[i].name) & (size - 1);
    while (slots_[slot] >= 0) slot = (slot + 1) & (size - 1);
    slots_[slot] = static_cast<int16_t>(i);
  }
}

int InterfaceProperties::Find(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = FoldedHash(name) & mask; slots_[slot] >= 0; slot = (slot + 1) & mask) {
    const std::string_view candidate = properties[static_cast<std::size_t>(slots_[slot])].name;
    if (candidate == name || SameIgnoringCase(candidate, name)) return slots_[slot];
  }
  return -1;
}

const InterfaceProperties& KalvorProperties() {
  static const InterfaceProperties p{"IKalvor", kKalvor};
  return p;
}

const InterfaceProperties& VastComponentProperties() {
  static const InterfaceProperties p{"IVastComponent", kVastComponent};
  return p;
}

const InterfaceProperties& RelatiefComponentProperties() {
  static const InterfaceProperties p{"IRelatiefComponent", kRelatiefComponent};
  return p;
}

const char* TypeName(ValueType type) {
  switch (type) {
    case ValueType::Int:
      return "a whole number";
    case ValueType::Double:
      return "a number";
    case ValueType::Bool:
      return "true or false";
    case ValueType::Date:
      return "a date \"YYYY-MM-DD\"";
    case ValueType::Text:
      return "a text";
  }
  return "a value";
}

}  // namespace kalvor_client

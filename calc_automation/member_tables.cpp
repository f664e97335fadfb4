// The member tables of Kalvor's interfaces: name, dispid and kind of every
// function, in function-table order. They drive name look-up, Invoke and the
// type information; the dispids are those clients have always used.
#include "calc_automation/kalvor_interfaces.h"
#include "platform/automation/server/member_table.h"

using namespace tavinor::automation;

// Builds the description once, on the first call, as a function-local static. C++ runs that first
// initialisation only once even when threads race, and every later call returns the same object,
// so the returned reference stays valid for the rest of the program. Each entry ties a name and a
// dispid that clients see to the member functions of IKalvor that serve it.
const InterfaceDescription& IKalvor::members() {
  using I = IKalvor;
  // The arguments are the interface name, its iid, a help string and the member list. A Property
  // entry takes a getter and a setter, so clients may read and assign it. A PropertyGet entry
  // takes only a getter, so values such as Nettoloon and LbNormaal can only be read. Method
  // entries are called, and where they have a Parameters list its names follow the argument order;
  // BepaalWaardeVanId takes Id, then Groep. Only Einddatum and Geboortedatum carry Date().
  static const InterfaceDescription description(
      "IKalvor", I::iid, "Dispatch interface for ZORBLB2000 Object",
      {
          Method("RelComp", 0x1, &I::RelComp),
          Method("VastComp", 0x2, &I::VastComp),
          Property("Tijdvak", 0x3, &I::get_Tijdvak, &I::put_Tijdvak),
          Property("Tabelkleur", 0x4, &I::get_Tabelkleur, &I::put_Tabelkleur),
          Property("Einddatum", 0x5, &I::get_Einddatum, &I::put_Einddatum).Date(),
          Property("Geboortedatum", 0x6, &I::get_Geboortedatum, &I::put_Geboortedatum).Date(),
          Property("Tariefgroep", 0x7, &I::get_Tariefgroep, &I::put_Tariefgroep),
          Property("Jaarloon", 0x8, &I::get_Jaarloon, &I::put_Jaarloon),
          Method("ExecuteLB", 0x9, &I::ExecuteLB),
          Property("Herleiding", 0xa, &I::get_Herleiding, &I::put_Herleiding),
          Property("DagenSvw", 0xb, &I::get_DagenSvw, &I::put_DagenSvw),
          Property("OhtType", 0xc, &I::get_OhtType, &I::put_OhtType),
          Property("AfLaagJn", 0xd, &I::get_AfLaagJn, &I::put_AfLaagJn),
          Property("AfDoorJn", 0xe, &I::get_AfDoorJn, &I::put_AfDoorJn),
          Property("AfWerkJn", 0xf, &I::get_AfWerkJn, &I::put_AfWerkJn),
          Property("AfSchoolJn", 0x10, &I::get_AfSchoolJn, &I::put_AfSchoolJn),
          Property("UrenPwk", 0x11, &I::get_UrenPwk, &I::put_UrenPwk),
          Method("AddVasteComponent", 0x12, &I::AddVasteComponent),
          Method("AddRelatieveComponent", 0x13, &I::AddRelatieveComponent),
          PropertyGet("LoonSvw", 0x16, &I::get_LoonSvw),
          PropertyGet("LoonOhtNormaal", 0x17, &I::get_LoonOhtNormaal),
          PropertyGet("OhtNormaal", 0x18, &I::get_OhtNormaal),
          PropertyGet("LoonOhtByz", 0x19, &I::get_LoonOhtByz),
          PropertyGet("LoonLbNormaal", 0x1a, &I::get_LoonLbNormaal),
          PropertyGet("LbNormaal", 0x1b, &I::get_LbNormaal),
          PropertyGet("OhtByz", 0x14, &I::get_OhtByz),
          PropertyGet("LoonLbByz", 0x15, &I::get_LoonLbByz),
          PropertyGet("LbByz", 0x1c, &I::get_LbByz),
          PropertyGet("AfLaagWaarde", 0x1d, &I::get_AfLaagWaarde),
          PropertyGet("AfDoorWaarde", 0x1e, &I::get_AfDoorWaarde),
          PropertyGet("AfWerkWaarde", 0x20, &I::get_AfWerkWaarde),
          PropertyGet("AfSchoolWaarde", 0x21, &I::get_AfSchoolWaarde),
          PropertyGet("Nettoloon", 0x22, &I::get_Nettoloon),
          PropertyGet("WgLasten", 0x23, &I::get_WgLasten),
          Method("AddVasteComponentMetFactoren", 0x1f, &I::AddVasteComponentMetFactoren)
              .Parameters({"SvwFactor", "LbFactor", "NettoFactor", "WgLastenFactor"}),
          Method("AddRelatieveComponentMetFactoren", 0x24, &I::AddRelatieveComponentMetFactoren)
              .Parameters({"SvwFactor", "LbFactor", "NettoFactor", "WgLastenFactor"}),
          Property("MinLoon23Maand", 0x25, &I::get_MinLoon23Maand, &I::put_MinLoon23Maand),
          Property("AfKinderKosten", 0x26, &I::get_AfKinderKosten, &I::put_AfKinderKosten),
          Property("AfKinderEb", 0x27, &I::get_AfKinderEb, &I::put_AfKinderEb),
          Property("AfKinderWaarde", 0x28, &I::get_AfKinderWaarde, &I::put_AfKinderWaarde),
          Property("AfOverig", 0x29, &I::get_AfOverig, &I::put_AfOverig),
          Property("AfAfwijkendLoonLb", 0x2a, &I::get_AfAfwijkendLoonLb, &I::put_AfAfwijkendLoonLb),
          Method("PercentagesBerekenen", 0x2b, &I::PercentagesBerekenen),
          Property("PctEhEnkel", 0x2c, &I::get_PctEhEnkel, &I::put_PctEhEnkel),
          Property("PctEhBruto", 0x2d, &I::get_PctEhBruto, &I::put_PctEhBruto),
          Property("PctOhtByz", 0x2e, &I::get_PctOhtByz, &I::put_PctOhtByz),
          Property("PctLbByz", 0x2f, &I::get_PctLbByz, &I::put_PctLbByz),
          PropertyGet("Minimumloon", 0x30, &I::get_Minimumloon),
          PropertyGet("Brutoloon", 0x31, &I::get_Brutoloon),
          PropertyGet("EhSpaarloon", 0x32, &I::get_EhSpaarloon),
          PropertyGet("EhWinstdeling", 0x33, &I::get_EhWinstdeling),
          PropertyGet("AfLaagGrens", 0x34, &I::get_AfLaagGrens),
          PropertyGet("AfDoorgrens", 0x35, &I::get_AfDoorgrens),
          PropertyGet("AfWerkGrens", 0x36, &I::get_AfWerkGrens),
          PropertyGet("AfSchoolGrens", 0x37, &I::get_AfSchoolGrens),
          Method("BepaalWaardeVanId", 0x38, &I::BepaalWaardeVanId).Parameters({"Id", "Groep"}),
          Property("MaxUrenPwk", 0x39, &I::get_MaxUrenPwk, &I::put_MaxUrenPwk),
          Property("CumulOht", 0x3a, &I::get_CumulOht, &I::put_CumulOht),
          Property("ZfwJn", 0x3b, &I::get_ZfwJn, &I::put_ZfwJn),
          PropertyGet("Tijdfactor", 0x3c, &I::get_Tijdfactor),
          Property("CumulSpaarWinst", 0x3d, &I::get_CumulSpaarWinst, &I::put_CumulSpaarWinst),
          Property("CumulPremieSpaar", 0x3e, &I::get_CumulPremieSpaar, &I::put_CumulPremieSpaar),
          Property("CumulPremieSpaarWg", 0x3f, &I::get_CumulPremieSpaarWg, &I::put_CumulPremieSpaarWg),
          PropertyGet("MeldingCount", 0x40, &I::get_MeldingCount),
          PropertyGet("MeldingItem", 0x41, &I::get_MeldingItem).Parameters({"Index"}),
          Property("AfOuderJn", 0x42, &I::get_AfOuderJn, &I::put_AfOuderJn),
          Property("AfOuderGrens", 0x43, &I::get_AfOuderGrens, &I::put_AfOuderGrens),
          Property("AfOuderWaarde", 0x44, &I::get_AfOuderWaarde, &I::put_AfOuderWaarde),
          Property("AfWerk98Jn", 0x45, &I::get_AfWerk98Jn, &I::put_AfWerk98Jn),
          Property("AfWerk50plus", 0x47, &I::get_AfWerk50plus, &I::put_AfWerk50plus),
          Property("AfSchool25GrensJn", 0x48, &I::get_AfSchool25GrensJn, &I::put_AfSchool25GrensJn),
          Property("AnoniemJn", 0x46, &I::get_AnoniemJn, &I::put_AnoniemJn),
          Property("LbPhPerc", 0x49, &I::get_LbPhPerc, &I::put_LbPhPerc),
          Property("CumLoonLb", 0x4a, &I::get_CumLoonLb, &I::put_CumLoonLb),
          Property("CumLb", 0x4b, &I::get_CumLb, &I::put_CumLb),
          Property("IsArtiest", 0x4c, &I::get_IsArtiest, &I::put_IsArtiest),
          Property("Vakantiebonnen", 0x4d, &I::get_Vakantiebonnen, &I::put_Vakantiebonnen),
          PropertyGet("Arbeidskorting", 0x4e, &I::get_Arbeidskorting),
          Method("EhSpaarPremie", 0x4f, &I::EhSpaarPremie),
          Method("ClearData", 0x50, &I::ClearData),
          Property("WajongKorting", 0x51, &I::get_WajongKorting, &I::put_WajongKorting),
          Property("AfSchoolKorting", 0x52, &I::get_AfSchoolKorting, &I::put_AfSchoolKorting),
          Property("AfZeevaart", 0x53, &I::get_AfZeevaart, &I::put_AfZeevaart),
          Property("AfZeevaartWaarde", 0x54, &I::get_AfZeevaartWaarde, &I::put_AfZeevaartWaarde),
          Property("UrenGewerktIvmFranchises", 0x55, &I::get_UrenGewerktIvmFranchises,
                   &I::put_UrenGewerktIvmFranchises),
          Property("AfKinderCumKosten", 0x56, &I::get_AfKinderCumKosten, &I::put_AfKinderCumKosten),
          Property("AfSchoolCombi", 0x57, &I::get_AfSchoolCombi, &I::put_AfSchoolCombi),
          Property("CumAk", 0x58, &I::get_CumAk, &I::put_CumAk),
          PropertyGet("LoonZvw", 0x59, &I::get_LoonZvw),
          Property("AfSchoolStage", 0x5c, &I::get_AfSchoolStage, &I::put_AfSchoolStage),
          Property("Llvkorting", 0x5a, &I::get_Llvkorting, &I::put_Llvkorting),
          Property("AfSchoolCombiStage", 0xc9, &I::get_AfSchoolCombiStage, &I::put_AfSchoolCombiStage),
          Property("DagenWerk", 0xca, &I::get_DagenWerk, &I::put_DagenWerk),
          Property("KleineBanenRegelingToegepast", 0xcb, &I::get_KleineBanenRegelingToegepast,
                   &I::put_KleineBanenRegelingToegepast),
          Property("Salarysplit", 0xcc, &I::get_Salarysplit, &I::put_Salarysplit),
          PropertyGet("Versie", 0xcd, &I::get_Versie),
      });
  // The list follows the function table, not dispid order. OhtByz (0x14) and LoonLbByz (0x15) come
  // after LbNormaal (0x1b), AddVasteComponentMetFactoren (0x1f) comes after WgLasten (0x23), and
  // AfSchoolStage (0x5c) comes before Llvkorting (0x5a). The numbers also have gaps: 0x5b is not
  // used, and the last group jumps to 0xc9 through 0xcd. A new entry needs a name and a dispid
  // that no other entry of this table uses, or two members would answer to the same name or
  // number.
  return description;
}

// Built once on first call, in the same way as IKalvor::members(). Entries 0x1 to 0xc and those
// from 0x18 on are read-write Property entries. BrutoWaarde (0xd) through WgLastenWaarde (0x17)
// are PropertyGet entries, so a client can read them but cannot assign them.
const InterfaceDescription& IVastComponent::members() {
  using I = IVastComponent;
  // The help string reads the same as the one of IVasteComponenten below. It is only text in the
  // type information; the iid is what tells the two interfaces apart. Dispids 0x1 to 0x1a follow
  // the list order, and then KleineBanenRegeling jumps to 0xc9.
  static const InterfaceDescription description(
      "IVastComponent", I::iid, "Dispatch interface for VasteComponenten Object",
      {
          Property("Id", 0x1, &I::get_Id, &I::put_Id),
          Property("Groep", 0x2, &I::get_Groep, &I::put_Groep),
          Property("waarde", 0x3, &I::get_waarde, &I::put_waarde),
          Property("BNW", 0x4, &I::get_BNW, &I::put_BNW),
          Property("AfwijkendBijzonderPct", 0x5, &I::get_AfwijkendBijzonderPct, &I::put_AfwijkendBijzonderPct),
          Property("ByzCode", 0x6, &I::get_ByzCode, &I::put_ByzCode),
          Property("EindheffingPct", 0x7, &I::get_EindheffingPct, &I::put_EindheffingPct),
          Property("LoonSvwFactor", 0x8, &I::get_LoonSvwFactor, &I::put_LoonSvwFactor),
          Property("LoonLbFactor", 0x9, &I::get_LoonLbFactor, &I::put_LoonLbFactor),
          Property("NettoloonFactor", 0xa, &I::get_NettoloonFactor, &I::put_NettoloonFactor),
          Property("WgLastenFactor", 0xb, &I::get_WgLastenFactor, &I::put_WgLastenFactor),
          Property("ReserveringJn", 0xc, &I::get_ReserveringJn, &I::put_ReserveringJn),
          PropertyGet("BrutoWaarde", 0xd, &I::get_BrutoWaarde),
          PropertyGet("Oht", 0xe, &I::get_Oht),
          PropertyGet("Lb", 0xf, &I::get_Lb),
          PropertyGet("LoonOht", 0x10, &I::get_LoonOht),
          PropertyGet("LoonLb", 0x11, &I::get_LoonLb),
          PropertyGet("Eindheffing", 0x12, &I::get_Eindheffing),
          PropertyGet("ToegepastBijzPct", 0x13, &I::get_ToegepastBijzPct),
          PropertyGet("LoonSvwWaarde", 0x14, &I::get_LoonSvwWaarde),
          PropertyGet("LoonLbWaarde", 0x15, &I::get_LoonLbWaarde),
          PropertyGet("NettoloonWaarde", 0x16, &I::get_NettoloonWaarde),
          PropertyGet("WgLastenWaarde", 0x17, &I::get_WgLastenWaarde),
          Property("Naam", 0x18, &I::get_Naam, &I::put_Naam),
          Property("ByzComponent", 0x19, &I::get_ByzComponent, &I::put_ByzComponent),
          Property("BuitenNettoBrutoHouden", 0x1a, &I::get_BuitenNettoBrutoHouden,
                   &I::put_BuitenNettoBrutoHouden),
          Property("KleineBanenRegeling", 0xc9, &I::get_KleineBanenRegeling, &I::put_KleineBanenRegeling),
      });
  // The reference points at the static, so callers never own or free it.
  return description;
}

// Six members with dispids 0x1 to 0x6 in list order. Item and Delete each take one argument named
// Index. ItemId takes the pair Id and Groep, the same two names that a fixed component exposes as
// properties.
const InterfaceDescription& IVasteComponenten::members() {
  using I = IVasteComponenten;
  // Add and Clear have no named parameters. Count is a PropertyGet, so a client cannot assign it
  // through this interface.
  static const InterfaceDescription description(
      "IVasteComponenten", I::iid, "Dispatch interface for VasteComponenten Object",
      {
          Method("Add", 0x1, &I::Add),
          Method("Item", 0x2, &I::Item).Parameters({"Index"}),
          Method("ItemId", 0x3, &I::ItemId).Parameters({"Id", "Groep"}),
          Method("Delete", 0x4, &I::Delete).Parameters({"Index"}),
          Method("Clear", 0x5, &I::Clear),
          PropertyGet("Count", 0x6, &I::get_Count),
      });
  return description;
}

// The largest of the component tables. Its function-table order departs from dispid order in
// several places. Grondslagen (0x1c) and GrondslagJn (0x1d) come before slnwWaarde (0x19).
// AddGrondslag keeps 0x5 although it stands after AddLoonSvwGrondslag (0x1a). The last three
// entries use 0xcb, 0xc9 and 0xca in that order.
const InterfaceDescription& IRelatiefComponent::members() {
  using I = IRelatiefComponent;
  // Parameters lists name the arguments in call order. StelParametersIn takes Percentage,
  // Franchise, Min_Loon, Max_Loon and saf. AftoppenLoonLbWaarde takes MaxWaarde, MaxAfronden,
  // MinusId and MinusGroep. Samenstellen_Add and AddGrondslagMetParams both take Id, Groep and
  // Percentage. Premie, Premieloon, Grondslag, Lb, LoonLb, Eindheffing and the four ...Waarde
  // values are read-only PropertyGet entries.
  static const InterfaceDescription description(
      "IRelatiefComponent", I::iid, "Dispatch interface for RelatiefComponent Object",
      {
          Property("Id", 0x1, &I::get_Id, &I::put_Id),
          Property("Naam", 0x2, &I::get_Naam, &I::put_Naam),
          Property("Percentage", 0x3, &I::get_Percentage, &I::put_Percentage),
          Property("Franchise", 0x4, &I::get_Franchise, &I::put_Franchise),
          Property("Min_Loon", 0x6, &I::get_Min_Loon, &I::put_Min_Loon),
          Property("Max_Loon", 0x7, &I::get_Max_Loon, &I::put_Max_Loon),
          Property("SalAfhFranchise", 0x8, &I::get_SalAfhFranchise, &I::put_SalAfhFranchise),
          Property("MinusPremieId", 0x9, &I::get_MinusPremieId, &I::put_MinusPremieId),
          Property("MinusPremieGroep", 0xa, &I::get_MinusPremieGroep, &I::put_MinusPremieGroep),
          Property("Groep", 0xb, &I::get_Groep, &I::put_Groep),
          Property("Nominaal", 0xc, &I::get_Nominaal, &I::put_Nominaal),
          Property("CumulatievePremie", 0xd, &I::get_CumulatievePremie, &I::put_CumulatievePremie),
          Property("DagbedragenJn", 0xe, &I::get_DagbedragenJn, &I::put_DagbedragenJn),
          Property("WerkgeverJn", 0xf, &I::get_WerkgeverJn, &I::put_WerkgeverJn),
          Property("LoonSvwFactor", 0x10, &I::get_LoonSvwFactor, &I::put_LoonSvwFactor),
          Property("LoonLbFactor", 0x11, &I::get_LoonLbFactor, &I::put_LoonLbFactor),
          Property("NettoloonFactor", 0x12, &I::get_NettoloonFactor, &I::put_NettoloonFactor),
          Property("WgLastenFactor", 0x13, &I::get_WgLastenFactor, &I::put_WgLastenFactor),
          Property("ReserveringJn", 0x14, &I::get_ReserveringJn, &I::put_ReserveringJn),
          PropertyGet("Premie", 0x15, &I::get_Premie),
          PropertyGet("Premieloon", 0x16, &I::get_Premieloon),
          PropertyGet("Grondslag", 0x17, &I::get_Grondslag),
          Method("Grondslagen", 0x1c, &I::Grondslagen),
          Property("GrondslagJn", 0x1d, &I::get_GrondslagJn, &I::put_GrondslagJn),
          Method("slnwWaarde", 0x19, &I::slnwWaarde).Parameters({"slnw"}),
          Method("AddLoonSvwGrondslag", 0x1a, &I::AddLoonSvwGrondslag),
          Method("AddGrondslag", 0x5, &I::AddGrondslag),
          Method("AddGrondslagMetParams", 0x18, &I::AddGrondslagMetParams).Parameters({"Id", "Groep", "Percentage"}),
          Method("StelParametersIn", 0x1b, &I::StelParametersIn)
              .Parameters({"Percentage", "Franchise", "Min_Loon", "Max_Loon", "saf"}),
          Property("DeeltijdCorrectie", 0x1e, &I::get_DeeltijdCorrectie, &I::put_DeeltijdCorrectie),
          Property("CumulatieveGrondslag", 0x1f, &I::get_CumulatieveGrondslag, &I::put_CumulatieveGrondslag),
          Property("CumulatievePeriode", 0x20, &I::get_CumulatievePeriode, &I::put_CumulatievePeriode),
          Method("AftoppenLoonLbWaarde", 0x21, &I::AftoppenLoonLbWaarde)
              .Parameters({"MaxWaarde", "MaxAfronden", "MinusId", "MinusGroep"}),
          PropertyGet("LoonSvwWaarde", 0x22, &I::get_LoonSvwWaarde),
          PropertyGet("LoonLbWaarde", 0x23, &I::get_LoonLbWaarde),
          PropertyGet("NettoloonWaarde", 0x24, &I::get_NettoloonWaarde),
          PropertyGet("WgLastenWaarde", 0x25, &I::get_WgLastenWaarde),
          Method("AddNominaleGrondslag", 0x26, &I::AddNominaleGrondslag).Parameters({"waarde"}),
          Method("Max_Loon_Samengesteld", 0x27, &I::Max_Loon_Samengesteld),
          Method("Samenstellen_AddLoonSvw", 0x28, &I::Samenstellen_AddLoonSvw),
          Method("Samenstellen_Add", 0x29, &I::Samenstellen_Add).Parameters({"Id", "Groep", "Percentage"}),
          Property("IsZwAltis", 0x2a, &I::get_IsZwAltis, &I::put_IsZwAltis),
          Property("NietVoor65Plus", 0x2b, &I::get_NietVoor65Plus, &I::put_NietVoor65Plus),
          Property("ByzTarief", 0x2c, &I::get_ByzTarief, &I::put_ByzTarief),
          PropertyGet("Lb", 0x2d, &I::get_Lb),
          PropertyGet("LoonLb", 0x2e, &I::get_LoonLb),
          PropertyGet("ToegepastBijzPct", 0x30, &I::get_ToegepastBijzPct),
          Property("BuitenNettoBruto", 0x2f, &I::get_BuitenNettoBruto, &I::put_BuitenNettoBruto),
          PropertyGet("GrondslagExclNominaal", 0x31, &I::get_GrondslagExclNominaal),
          Property("UurFranchise", 0x32, &I::get_UurFranchise, &I::put_UurFranchise),
          Property("AfwUren", 0x33, &I::get_AfwUren, &I::put_AfwUren),
          Property("ByzVoordeel", 0x34, &I::get_ByzVoordeel, &I::put_ByzVoordeel),
          Property("EindheffingPct", 0x35, &I::get_EindheffingPct, &I::put_EindheffingPct),
          PropertyGet("Eindheffing", 0x37, &I::get_Eindheffing),
          Property("AfrondenFranEnMax", 0x36, &I::get_AfrondenFranEnMax, &I::put_AfrondenFranEnMax),
          Method("AddLoonZvwGrondslag", 0x38, &I::AddLoonZvwGrondslag),
          Property("JaarVan261Dagen", 0x39, &I::get_JaarVan261Dagen, &I::put_JaarVan261Dagen),
          Property("CumulatieveWerk", 0xcb, &I::get_CumulatieveWerk, &I::put_CumulatieveWerk),
          Property("KleineBanenRegeling", 0xc9, &I::get_KleineBanenRegeling, &I::put_KleineBanenRegeling),
          Property("CumulUren", 0xca, &I::get_CumulUren, &I::put_CumulUren),
      });
  // KleineBanenRegeling has 0xc9 here, as it has in IVastComponent, and IKalvor gives 0xc9 to
  // AfSchoolCombiStage. Dispids only need to be distinct within one interface, so reusing them
  // across these tables is allowed.
  return description;
}

// Here the dispids start at 0x2, skip 0x7 to 0x9, and put Count at 0xa. Compared with
// IVasteComponenten, ItemId comes after Clear, and the numbers differ. Add is 0x2 against 0x1,
// Item is 0x3 against 0x2, and ItemId is 0x6 against 0x3. Only Delete (0x4) and Clear (0x5) match.
const InterfaceDescription& IRelatiefComponenten::members() {
  using I = IRelatiefComponenten;
  // As in the fixed collection, Item and Delete take an Index, ItemId takes the pair Id and Groep,
  // and Count can only be read.
  static const InterfaceDescription description(
      "IRelatiefComponenten", I::iid, "Dispatch interface for Grondslagen Object",
      {
          Method("Add", 0x2, &I::Add),
          Method("Item", 0x3, &I::Item).Parameters({"Index"}),
          Method("Delete", 0x4, &I::Delete).Parameters({"Index"}),
          Method("Clear", 0x5, &I::Clear),
          Method("ItemId", 0x6, &I::ItemId).Parameters({"Id", "Groep"}),
          PropertyGet("Count", 0xa, &I::get_Count),
      });
  return description;
}

// The smallest table: one method, AddGrondslag at 0x1, with no named parameters.
// IRelatiefComponent also has a method named AddGrondslag, but at 0x5. Each interface has its own
// table, so the same name can carry a different dispid in each.
const InterfaceDescription& IGrondslagComponenten::members() {
  using I = IGrondslagComponenten;
  static const InterfaceDescription description(
      "IGrondslagComponenten", I::iid, "Dispatch interface for GrondslagComponenten Object",
      {
          Method("AddGrondslag", 0x1, &I::AddGrondslag),
      });
  return description;
}

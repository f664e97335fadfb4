#pragma once
// Every message line of the calculation object and every text of its
// message boxes, in one table used by the code that emits them and by the
// tests that check them. Numbers are written with a decimal point whatever
// the machine's locale.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavinor::calc {

enum class MeldingId {
  LB001,
  LB002,
  LB003,
  LB004,
  AF001,
  AF002,
  AF004,
  AF005,
  AF007,
  AF008Scholing,  // low-wage reduction nil because of the education reduction
  AF008Afgetopt,  // code 109 allowance capped
  AF009,
  AF010,
  SP001,
  SP004,
  BR001,
  BR002,
  KleineBanen,
  AlleenBruto,
};

struct MeldingTekst {
  MeldingId id;
  std::string_view code;
  // {0}, {1}, ... are replaced by the arguments.
  std::string_view sjabloon;
};

inline constexpr std::array<MeldingTekst, 19> kMeldingTeksten{{
    {MeldingId::LB001, "LB001",
     "LB001: U kunt voor {0} de voordeelregel toepassen. Het verschil in af te dragen loonbelasting is {1}."},
    {MeldingId::LB002, "LB002", "LB002: De maximale loonbelasting is bereikt."},
    {MeldingId::LB003, "LB003",
     "LB003: Uiterlijk 30 april 2010 moet € {0} overgemaakt zijn aan SOH, en € {1} gemeld zijn bij de "
     "Belastingdienst."},
    {MeldingId::LB004, "LB004",
     "LB004: Op {0} is herleidingsregel A (premie) toegepast, op {1} herleidingsregel B (belasting)."},
    {MeldingId::AF001, "AF001", "AF001: De afdrachtvermindering lage lonen kan toegepast worden."},
    {MeldingId::AF002, "AF002", "AF002: Toetsloon te hoog voor afdrachtvermindering lage lonen."},
    {MeldingId::AF004, "AF004", "AF004: Toetsloon te hoog voor afdrachtvermindering langdurig werklozen."},
    {MeldingId::AF005, "AF005", "AF005: Toetsloon te hoog voor afdrachtvermindering onderwijs."},
    {MeldingId::AF007, "AF007",
     "AF007: De totale afdrachtvermindering overschrijdt de loonbelasting voor dit tijdvak met {0}."},
    {MeldingId::AF008Scholing, "AF008",
     "AF008: Afdrachtvermindering lage lonen is nul vanwege de hoge afdrachtvermindering scholing."},
    {MeldingId::AF008Afgetopt, "AF008", "AF008 {0} is {1} hoger dan toegestaan. De waarde is afgetopt."},
    {MeldingId::AF009, "AF009",
     "AF009 {0} is {1} hoger dan toegestaan. Geef dit bedrag op bij de bovenmatige vergoeding "
     "(brutolooncomponent)."},
    {MeldingId::AF010, "AF010", "AF010 {0} is niet toegestaand voor dit tijdvak."},
    {MeldingId::SP001, "SP001", "SP001 Het maximum van de spaarloon{0}regeling is bereikt."},
    {MeldingId::SP004, "SP004",
     "SP004 Spaarloon({0}) mag alleen toegepast worden als ook heffingskortingen toegepast worden."},
    {MeldingId::BR001, "BR001", "BR001: Het gevonden nettoloon voor {0} wijkt {1} af van het gezochte loon."},
    {MeldingId::BR002, "BR002",
     "BR002: De gevonden werkgeverslast voor {0} wijkt {1} af van het gezochte loon."},
    {MeldingId::KleineBanen, "", "Kleinebanenregeling toegepast (Maximum: € {0})."},
    {MeldingId::AlleenBruto, "",
     "Component {0} mag alleen een bruto-bedrag zijn vanwege andere instellingen."},
}};

// The message line with its arguments filled in. Throws std::out_of_range
// for an id missing from the table.
std::string Melding(MeldingId id, std::initializer_list<std::string_view> args = {});

// Texts of the message boxes.
inline constexpr std::string_view kTekstGeenPercentages =
    "U kunt geen loonberekening starten zonder de percentages doorgerekend te hebben.";
inline constexpr std::string_view kTekstInterneFoutVraag =
    "Interne fout. Neem contact op met de helpdesk als dit probleem zich \r\nvaker voordoet. Druk op Ja "
    "om een foutrapport te genereren dat u naar de helpdesk kunt sturen.";
inline constexpr std::string_view kTekstFoutPercentages =
    "Er is een fout opgetreden bij het berekenen van de percentages. Neem \r\ncontact op met de Helpdesk.";
// "Einddatum loontijdvak is buiten bereik (>2012)." and "(<2003)."
std::string EinddatumBuitenBereikTekst(bool teLaat, int grensjaar);
// A run ended because the premium of a relative component keeps changing:
// "De premie van component Opslag (5.0) blijft veranderen: ..."
std::string PremieBlijftVeranderenTekst(std::string_view naam, int id, int groep);

// Number texts. "0.00": two decimals, halves away from zero ("-1.50").
std::string FormatBedrag(double value);
// "0.00,": the same with a thousands separator ("1,234.50").
std::string FormatBedragMetScheiding(double value);
// Fixed number of decimals, halves away from zero.
std::string FormatVast(double value, int decimals);
// The default float text: up to 15 significant digits, no trailing zeros ("1234.5", "0").
std::string FormatGetal(double value);

}  // namespace tavinor::calc

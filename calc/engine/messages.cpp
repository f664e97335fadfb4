/*
 * Fills the message templates of the table with their arguments and turns numbers into text.
 * std::to_chars writes the digits, so the decimal point does not depend on the locale. FormatVast
 * rounds first and writes a fixed number of decimals. FormatBedragMetScheiding builds on its
 * two-decimal text, and FormatGetal writes the shortest general form.
 */
#include "calc/engine/messages.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "calc/routines/rounding.h"

namespace tavinor::calc {

std::string Melding(MeldingId id, std::initializer_list<std::string_view> args) {
  for (const MeldingTekst& tekst : kMeldingTeksten) {
    if (tekst.id != id) continue;
    std::string out;
    const std::string_view s = tekst.sjabloon;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Only one-digit placeholders are recognised, "{0}" to "{9}". A placeholder whose index has
      // no argument is dropped from the text, e.g. "{1}" with one argument becomes nothing.
      if (s[i] == '{' && i + 2 < s.size() && s[i + 2] == '}' && s[i + 1] >= '0' && s[i + 1] <= '9') {
        const std::size_t n = static_cast<std::size_t>(s[i + 1] - '0');
        if (n < args.size()) out += *(args.begin() + n);
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  }
  // Reached only when no table entry carries the id.
  throw std::out_of_range("onbekende melding");
}

std::string EinddatumBuitenBereikTekst(bool teLaat, int grensjaar) {
  return std::string("Einddatum loontijdvak is buiten bereik (") + (teLaat ? ">" : "<") +
         std::to_string(grensjaar) + ").";
}

std::string PremieBlijftVeranderenTekst(std::string_view naam, int id, int groep) {
  return "De premie van component " + std::string(naam) + " (" + std::to_string(id) + "." +
         std::to_string(groep) +
         ") blijft veranderen: de grondslagen verwijzen naar elkaar zonder tot een vaste waarde te komen. "
         "De berekening is afgebroken.";
}

std::string FormatVast(double value, int decimals) {
  // Halves away from zero, with the engine's tolerance for binary noise.
  double rounded = decimals == 2 ? RoundToCentsHalfAwayFromZero(value)
                                 : std::copysign(RondAf(decimals, std::fabs(value)), value);
  // A value such as -0.004 rounds to -0.0, which to_chars would print as "-0.00"; assigning 0
  // makes it positive zero.
  if (rounded == 0) rounded = 0;  // no "-0.00"
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string FormatBedrag(double value) { return FormatVast(value, 2); }

std::string FormatBedragMetScheiding(double value) {
  const std::string plain = FormatVast(value, 2);
  const bool negative = !plain.empty() && plain[0] == '-';
  // Drops the sign and the last three characters (".dd"), e.g. "-1234.50" leaves "1234".
  const std::string digits = plain.substr(negative ? 1 : 0, plain.size() - (negative ? 1 : 0) - 3);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose remaining count is a multiple of three: "1234" becomes
    // "1,234", and the result is "-1,234.50".
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (negative ? "-" : "") + grouped + plain.substr(plain.size() - 3);
}

std::string FormatGetal(double value) {
  // Also turns -0.0 into "0".
  if (value == 0) return "0";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

}  // namespace tavinor::calc

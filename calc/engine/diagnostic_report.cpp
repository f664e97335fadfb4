// The diagnostic report: after every run, when the report file exists, it is
// overwritten with an HTML fragment of the main figures and every component,
// for the helpdesk.

#include <fstream>
#include <sstream>
#include <system_error>

#include "calc/engine/messages.h"
#include "calc/engine/zorb_lb.h"

namespace tavinor::calc {
namespace {

// Every heading and table row ends with CRLF; the file is opened in binary mode, so the pair is
// written as it is on any platform.
constexpr const char* kRegel = "\r\n";
constexpr const char* kTabel = "<TABLE border=\"1\" width=100%>";

// Strips spaces, tabs, CR and LF from both ends and returns an empty string for text made only of
// those, e.g. "  Loon \r\n" gives "Loon".
std::string Trim(const std::string& s) {
  const auto begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  const auto end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, end - begin + 1);
}

std::string Cel(const std::string& text) { return "<td>" + text + "</td>"; }

std::string Rij(std::initializer_list<std::string> cellen) {
  std::string out = "<tr>";
  for (const std::string& c : cellen) out += Cel(c);
  return out + "</tr>";
}

// The id and group joined by a point, e.g. id 5 and group 0 give "5.0".
std::string IdTekst(int id, int groep) { return std::to_string(id) + "." + std::to_string(groep); }

}  // namespace

void TZorbLb::SchrijfDiagnoseRapport() const {
  std::error_code error;
  // The error_code overload does not throw: a failed check counts as no file, and without an
  // existing file no report is written.
  if (!std::filesystem::exists(DiagnosticReportPath, error)) return;

  std::ostringstream out;
  out << "[DETAILS]<BR>" << kRegel << kTabel << kRegel;
  // Main figures go through FormatGetal, so they show up to 15 significant digits rather than
  // fixed cents.
  const std::pair<const char*, double> cijfers[] = {
      {"Dagen SVW", DagenSvw},    {"Loon SVW", lLoonSvw},      {"Loon LB Normaal", lLoonLbNormaal},
      {"LB Normaal", lLbNormaal}, {"Loon LB Byz", lLoonLbByz}, {"LB Byz", lLbByz},
      {"Loon Zvw", lZvwLoon}};
  for (const auto& [label, waarde] : cijfers) out << Rij({label, FormatGetal(waarde)}) << kRegel;
  out << "</TABLE>" << kRegel;

  out << "[VASTE COMPONENTEN]<BR>" << kRegel << kTabel << kRegel;
  // Twelve header cells, one for each cell written per fixed component below.
  out << Rij({"Naam", "Id", "Invoer", "Brutowaarde", "LB-waarde", "ByzCode", "ByzComponenent>", "LoonSvw>",
              "LoonLb>", "Nettoloon>", "Wglasten>", "Ehperc>"})
      << kRegel;
  for (const TVastComponent& v : lVCColl) {
    out << Rij({Trim(v.Naam), IdTekst(v.Id, v.Groep), FormatBedrag(v.Waarde), FormatBedrag(v.BrutoWaarde()),
                FormatBedrag(v.LoonLbWaarde()), std::to_string(v.ByzCode), std::to_string(v.ByzComponent),
                FormatBedrag(v.LoonSvwFactor), FormatBedrag(v.LoonLbFactor), FormatBedrag(v.NettoloonFactor),
                FormatBedrag(v.WgLastenFactor), FormatBedrag(v.EindheffingPct)})
        << kRegel;
  }
  out << "</TABLE>" << kRegel << kRegel;

  out << "[RELATIEVE COMPONENTEN]<BR>" << kRegel << kTabel << kRegel;
  out << Rij({"Naam", "Id", "Premie", "Grondslag", "Premieloon", "Perc", "Franchise", "Min_loon", "Max_loon",
              "Dagbedr", "Cum_premie", "Cum_periode", "Grondslag"})
      << kRegel;
  for (const TRelatiefComponent& r : lRCColl) {
    out << "<tr>" << Cel(Trim(r.Naam)) << Cel(IdTekst(r.Id, r.Groep));
    // A nominal component shows only its premium, marked "(Nomi)"; the base and premium-wage cells
    // are left out of that row.
    if (r.Nominaal != 0) {
      // A nominal amount has no base or premium wage of its own.
      out << Cel("(Nomi) " + FormatBedrag(r.Premie()));
    } else {
      out << Cel(FormatBedrag(r.Premie())) << Cel(FormatBedrag(r.Grondslag()))
          << Cel(FormatBedrag(r.Premieloon()));
    }
    out << Cel("Perc : " + FormatVast(r.Percentage(), 3)) << Cel("Franchise : " + FormatGetal(r.Franchise))
        << Cel("Min_Loon : " + FormatGetal(r.Min_Loon)) << Cel("Max_Loon : " + FormatGetal(r.Max_Loon))
        << Cel(std::string("DagBedragen : ") + (r.DagBedragenJn ? "Ja" : "Nee"))
        << Cel("CumulPremie : " + FormatGetal(r.CumulPremie))
        << Cel("Cumulperiode : " + FormatGetal(r.CumulPeriode));
    std::string grondslagen;
    // Each base gets its own line in the last cell: the SVW and Zvw wage are matched by their
    // fixed id and group, then a nominal amount, then any existing component with its name and
    // value, and anything else is marked as not existing.
    for (const TRelatiefComponent& g : r.Grondslagen()) {
      if (g.Id == kLoonSvwId && g.Groep == kLoonSvwGroep) {
        grondslagen += "Loon SVW : " + FormatGetal(lLoonSvw);
      } else if (g.Id == kZvwLoonId && g.Groep == kZvwLoonGroep) {
        grondslagen += "Loon ZVW : " + FormatGetal(lZvwLoon);
      } else if (g.Nominaal != 0) {
        grondslagen += "Nominaal : " + FormatGetal(g.Nominaal);
      } else if (ExistComponent(g.Id, g.Groep)) {
        const TVastComponent* vast = GetVastComponent(g.Id, g.Groep);
        // The name comes from the fixed component when there is one, otherwise from the relative
        // one; this branch is only reached after ExistComponent has found the id and group.
        const std::string naam = vast != nullptr ? vast->Naam : GetRelatieveComponent(g.Id, g.Groep)->Naam;
        grondslagen += IdTekst(g.Id, g.Groep) + " [" + Trim(naam) +
                       "] : " + FormatGetal(BepaalWaardeVanId(g.Id, g.Groep, -1));
      } else {
        grondslagen += IdTekst(g.Id, g.Groep) + " : * BESTAAT NIET *";
      }
      grondslagen += "<BR>";
    }
    out << Cel(grondslagen) << "</tr>" << kRegel;
  }
  out << "</TABLE>" << kRegel;

  // trunc replaces the whole earlier report with this run's text.
  std::ofstream file(DiagnosticReportPath, std::ios::binary | std::ios::trunc);
  file << out.str();
}

}  // namespace tavinor::calc

#pragma once
// A calculation object set up for a typical month, and helpers to add the
// components of a payslip.

#include <memory>

#include "calc/engine/zorb_lb.h"
#include "platform/ui/message_service.h"
#include "platform/values/automation_date.h"

namespace tavinor::calc::testing {

// Month of January of the year, born 1 January 1971, white table, credits,
// full conversion rule, 21.75 SVW days, 36 hours a week.
inline std::shared_ptr<TZorbLb> Maand(int jaar = 2011, Date geboren = EncodeDate(1971, 1, 1)) {
  auto z = std::make_shared<TZorbLb>();
  z->Tijdvak = 3;
  z->SetEinddatum(EncodeDate(jaar, 1, 31));
  z->GeboorteDatum = geboren;
  z->Tariefgroep = 1;
  z->DagenSvw = 21.75;
  z->UrenPwk = 36;
  return z;
}

inline TVastComponent& Vast(TZorbLb& z, const char* naam, double waarde, double svw = 1, double lb = 1,
                            double netto = 1, double wg = 1) {
  TVastComponent& v = z.AddVasteComponentMetFactoren(svw, lb, netto, wg);
  v.Naam = naam;
  v.Waarde = waarde;
  return v;
}

// A relative component: pct % of the bases, yearly franchise and maximum.
inline TRelatiefComponent& Relatief(TZorbLb& z, const char* naam, double pct, double franchise,
                                    double maxLoon, double svw, double lb, double netto, double wg) {
  TRelatiefComponent& r = z.AddRelatieveComponentMetFactoren(svw, lb, netto, wg);
  r.Naam = naam;
  r.SetPercentage(pct);
  r.Franchise = franchise;
  r.Max_Loon = maxLoon;
  return r;
}

// The table tax of a month in 2011 for the person of Maand(), from the
// table routine (whose own tests hand-work it); its labour credit goes to
// arbeidskorting when asked.
double Tabel2011(double loon, int herleiding = 0, int tijdvak = 3, double* arbeidskorting = nullptr);

}  // namespace tavinor::calc::testing

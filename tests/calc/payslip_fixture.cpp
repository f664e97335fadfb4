/*
 * Computes reference table tax for tests to compare with the engine. It builds TableTaxArgs for
 * the Maand() person and calls BerekenLb2001.
 */
#include "payslip_fixture.h"

#include "calc/routines/wage_tax_table.h"

namespace tavinor::calc::testing {

double Tabel2011(double loon, int herleiding, int tijdvak, double* arbeidskorting) {
  Currency ak;
  const TableTaxArgs args{.tijdvak = tijdvak,
                          .tariefgroep = 1,
                          .herleiding = herleiding,
                          .einddatum = EncodeDate(2011, 1, 31),
                          .geboortedatum = EncodeDate(1971, 1, 1),
                          .dagenSvw = 21.75};
  const double lb = BerekenLb2001(args, Currency::FromDouble(loon), ak).ToDouble();
  // A null pointer skips writing the labour credit.
  if (arbeidskorting != nullptr) *arbeidskorting = ak.ToDouble();
  return lb;
}

}  // namespace tavinor::calc::testing

#include "payslip_fixture.h"

#include "calc/routines/wage_tax_table.h"

namespace tavinor::calc::testing {

double Tabel2011(double loon, int herleiding, int tijdvak, double* arbeidskorting) {
  Currency ak;
  const double lb = BerekenLb2001(tijdvak, 0, 1, ak, false, false, herleiding, 0, EncodeDate(2011, 1, 31),
                                  EncodeDate(1971, 1, 1), 21.75, Currency::FromDouble(loon))
                        .ToDouble();
  if (arbeidskorting != nullptr) *arbeidskorting = ak.ToDouble();
  return lb;
}

}  // namespace tavinor::calc::testing

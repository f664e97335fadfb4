#pragma once
// Filling the elements of the message from the records: the collective
// return of a period and the income relationship of an employee. The same
// routines serve the period itself and the corrections of earlier periods.
// Each writes its elements in message order and leaves out the optional ones
// whose condition is not met.

#include <optional>

#include "return_message/assembly/build_state.h"

namespace tavinor::return_message {

// The collective record into a CollectieveAangifte of either kind, up to and
// including TotTeBet (whole euros). Given the total to pay last sent for
// that period, it then adds the balance line when the total changed
// (VoegSaldoCorrectieToe).
void VulCollectieveAangifte(const IXMLCollectieveAangifteType& node, const TLA_Collectief& record,
                            BuildState& state, std::optional<int32_t> oud_totaal);

// NumIV, the dates, PersNr and the person with the address (at home when
// LandCd is empty, else abroad).
void VulInkomstenverhouding(const IXMLInkomstenverhoudingInitieelType& iv,
                            const TLA_Werknemer& werknemer);

// The employee's codes for the period that starts on eerste_dag.
void VulInkomstenperiode(const IXMLInkomstenperiodeInitieelType& periode,
                         const TLA_Werknemer& werknemer, Date eerste_dag);

// The two sector amounts of SectorRisicogroep, in the amount format.
struct SectorBedragen {
  std::string PrLnPrSectFnds = "0.00";
  std::string PrWgf = "0.00";
};
// The sector amounts of a per-period record; "0.00" both without one, so an
// employee without data for the period never shows another's amounts.
SectorBedragen SectorBedragenVan(const TLA_Nominatief* record);

// One SectorRisicogroep when the employee has a sector (Sect not 0): it
// starts on the later of the employee's start and eerste_dag.
void VulSectorRisicogroep(const IXMLInkomstenverhoudingInitieelType& iv,
                          const TLA_Werknemer& werknemer, Date eerste_dag,
                          const SectorBedragen& bedragen);

// The amounts of the period; PrAWF when PrAWF, PrWgf or PrLnWao is not 0,
// else PrUFO.
void VulWerknemergegevens(const IXMLWerknemergegevensType& gegevens, const TLA_Nominatief& record);

// The whole income relationship of one employee in the period starting on
// eerste_dag: VulInkomstenverhouding, a new Inkomstenperiode, the sector and,
// when `record` is given, Werknemergegevens. A value the message cannot hold
// raises MessageValueError naming the employee.
void VulWerknemer(const IXMLInkomstenverhoudingInitieelType& iv, const TLA_Werknemer& werknemer,
                  const TLA_Nominatief* record, Date eerste_dag);

}  // namespace tavinor::return_message

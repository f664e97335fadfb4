#pragma once
// Fills a Rovena return from its JSON form through the automation
// interfaces, late bound by member name:
//
//   {"LhNr": ..., "NmIp": ..., "PeriodeID": n, ...IRovenaXtd members,
//    "collectieven": [{ILACollectief member: value, ...}],
//    "werknemers": [{ILAWerknemer member: value, ...,
//                    "nominatieven": [{ILANominatief member: value, ...}]}]}
//
// Names are matched without regard to case; null leaves a member unset.
// Each value must be of the member's own kind: true or false for indicators,
// whole numbers (or texts of digits) for whole-number members, counts not
// below 0, amounts as numbers or decimal texts with at most four decimals
// (taken exactly), dates as "YYYY-MM-DD", texts as texts (so a sofi number
// keeps its leading zero). A return needs LhNr, NmIp, PeriodeID, the
// collective record of its own period, and a sofinr of 7 to 9 digits for
// every employee.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/interfaces.h"
#include "tools/rovena/json.h"

namespace tavinor::rovena {

// Bad input: the message starts with the path of the field and, inside an
// employee, who that is ("werknemers[2].nominatieven[0].LnLbPh (employee
// Jansen, PersNr 1, sofinr 111222333): ...").
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets every member the document names on the return and its new records.
// Throws InputError at the first field that is not accepted; the return then
// holds what was set before it (nothing is stored until Xml is read).
// Returns the warnings about values that are kept but that the tax
// authority will refuse (a sofinr failing the eleven-check), each naming
// the field and the employee.
std::vector<std::string> FillReturn(IDispatch* aangifte, const JsonValue& document);

}  // namespace tavinor::rovena

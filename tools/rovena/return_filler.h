#pragma once
// Fills a Rovena return from its JSON form through the automation
// interfaces, late bound by member name:
//
//   {"LhNr": ..., "NmIp": ..., "PeriodeID": n, ...IRovenaXtd members,
//    "collectieven": [{ILACollectief member: value, ...}],
//    "werknemers": [{ILAWerknemer member: value, ...,
//                    "nominatieven": [{ILANominatief member: value, ...}]}]}
//
// Names are matched without regard to case. Texts go in as texts (so a sofi
// number keeps its leading zero; "YYYY-MM-DD" becomes a date, "2000.10" an
// exact amount where the member takes one); whole numbers as integers;
// numbers with decimals as exact Currency; null leaves a member unset.

#include <stdexcept>
#include <string>

#include "platform/automation/interfaces.h"
#include "tools/rovena/json.h"

namespace tavinor::rovena::cli {

// Bad input: the message starts with the path of the field
// ("werknemers[2].nominatieven[0].LnLbPh: ...").
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets every member the document names on the return and its new records.
// Throws InputError at the first field that is not accepted; the return then
// holds what was set before it (nothing is stored until Xml is read).
void FillReturn(IDispatch* aangifte, const JsonValue& document);

}  // namespace tavinor::rovena::cli

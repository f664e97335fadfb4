#pragma once
// What one build of a message holds from its first step to its last.

#include <cstdint>
#include <string>

#include "return_message/assembly/message_values.h"
#include "return_message/nodes/loonaangifte_nodes.h"

namespace tavinor::return_message {

struct BuildState {
  // A new document with its root element bound.
  explicit BuildState(const TLA_Aangifte& aangifte_in)
      : aangifte(aangifte_in), root(GetLoonaangifte(document)) {}

  const TLA_Aangifte& aangifte;
  MessageDocument document;
  IXMLLoonaangifte root;
  // The collective return of the period itself; an empty node when the
  // return has no collective record of its own period.
  IXMLCollectieveAangifteTijdvakAangifteType tijdvak_collectief;
  // Starts at the period's TotTeBet (0 without a period return); every
  // balance line moves it.
  int32_t totaal_generaal = 0;
  // Set once TotGen is written; a balance line after it would not count.
  bool totaal_geschreven = false;
  // One line per balance line, for the return's Correcties.
  Text correcties;
};

}  // namespace tavinor::return_message

/*
 * Tells the period kind of a collective return from a correction's kind by its parent element, and
 * gets or makes the document's root element.
 */
#include "return_message/nodes/loonaangifte_nodes.h"

#include <cstring>
#include <stdexcept>

namespace tavinor::return_message {

bool TXMLCollectieveAangifteType::IsTijdvakAangifte() const {
  // Only the parent's name decides. A collective return under TijdvakCorrectie is the correction
  // kind, whatever its children.
  const pugi::xml_node parent = Raw().parent();
  return std::strcmp(parent.name(), "VolledigeAangifte") == 0 ||
         std::strcmp(parent.name(), "AanvullendeAangifte") == 0;
}

TXMLCollectieveAangifteTijdvakAangifteType TXMLCollectieveAangifteType::AsTijdvakAangifte() const {
  if (!IsTijdvakAangifte()) {
    throw std::logic_error(
        "CollectieveAangifte van een correctie is niet die van het tijdvak zelf");
  }
  // A new handle on the same element, so writes through it land in this node.
  return TXMLCollectieveAangifteTijdvakAangifteType(*this);
}

TXMLLoonaangifte GetLoonaangifte(const MessageDocument& document) {
  return TXMLLoonaangifte(document.EnsureRoot("Loonaangifte"));
}

}  // namespace tavinor::return_message

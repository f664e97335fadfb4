/*
 * Provides handles over a pugixml tree that MessageDocument keeps in a shared_ptr. Each TXMLNode
 * carries that pointer beside its pugi node, so the tree lives as long as any handle to it. Typed
 * setters format a value, check it as XML text, find or create the named child and replace its
 * character data. Typed getters read the child's text and parse it. ForElement puts the element
 * name in front of any MessageValueError.
 */
#include "return_message/nodes/xml_node.h"

namespace tavinor::return_message {
namespace {

// Runs a reader or writer of a value format and names the element in its error.
template <class Function>
auto ForElement(const char* name, Function&& function) -> decltype(function()) {
  try {
    return function();
  } catch (const MessageValueError& error) {
    throw MessageValueError(std::string("Element ") + name + ": " + error.what());
  }
}

void CheckText(const char* what, std::string_view text) {
  if (!IsXmlText(text)) {
    throw MessageValueError(std::string(what) +
                            ": tekst met een teken dat XML niet toestaat of geen geldige UTF-8");
  }
}

}  // namespace

MessageDocument::MessageDocument() : tree_(std::make_shared<pugi::xml_document>()) {}

TXMLNode MessageDocument::Root() const { return TXMLNode(tree_, tree_->document_element()); }

TXMLNode MessageDocument::EnsureRoot(const char* name) const {
  pugi::xml_node root = tree_->document_element();
  // An existing root is returned whatever its name. The name is used only when the document has no
  // root yet.
  if (!root) root = tree_->append_child(name);
  return TXMLNode(tree_, root);
}

pugi::xml_node TXMLNode::Raw() const {
  if (!node_) throw std::logic_error("bewerking op een lege XML-knoop");
  return node_;
}

std::string TXMLNode::Name() const { return node_ ? node_.name() : ""; }

MessageDocument TXMLNode::OwnerDocument() const {
  // This call is here only to throw on an empty handle. The returned document shares the same
  // tree.
  Raw();
  return MessageDocument(tree_);
}

TXMLNode TXMLNode::ParentNode() const {
  const pugi::xml_node parent = Raw().parent();
  // The root's parent is the pugi document node, so for the root this gives an empty handle.
  return TXMLNode(tree_, parent.type() == pugi::node_element ? parent : pugi::xml_node());
}

std::string TXMLNode::Text() const { return Raw().text().get(); }

void TXMLNode::SetText(std::string_view text) const {
  // The check runs before anything changes, so refused text leaves the element as it was.
  CheckText(Raw().name(), text);
  ReplaceText(text);
}

void TXMLNode::SetChildText(const char* name, std::string_view text) const {
  // Because the check comes before ChildNode, refused text does not create the child either.
  CheckText(name, text);
  ChildNode(name).ReplaceText(text);
}

void TXMLNode::ReplaceText(std::string_view text) const {
  // Replace all character data, so the element keeps exactly one text.
  pugi::xml_node child = node_.first_child();
  while (child) {
    // The next sibling is read before removal, because a removed child can no longer be followed.
    const pugi::xml_node next = child.next_sibling();
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      node_.remove_child(child);
    }
    child = next;
  }
  // Empty text leaves no character data, so the element serializes as an empty element.
  if (!text.empty()) node_.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

void TXMLNode::SetAttribute(const char* name, std::string_view value) const {
  CheckText(name, value);
  pugi::xml_attribute attribute = Raw().attribute(name);
  // The first attribute of that name is reused, so setting it twice overwrites rather than
  // duplicates.
  if (!attribute) attribute = node_.append_attribute(name);
  attribute.set_value(value.data(), value.size());
}

std::string TXMLNode::Attribute(const char* name) const { return Raw().attribute(name).value(); }

TXMLNode TXMLNode::AddChild(const char* name) const {
  // This always appends, even next to a child of the same name, whereas ChildNode finds or
  // creates.
  return TXMLNode(tree_, Raw().append_child(name));
}

TXMLNode TXMLNode::ChildNode(const char* name) const {
  pugi::xml_node child = Raw().child(name);
  if (!child) child = node_.append_child(name);
  return TXMLNode(tree_, child);
}

bool TXMLNode::HasChild(const char* name) const { return static_cast<bool>(Raw().child(name)); }

int32_t TXMLNode::ChildCount() const {
  int32_t count = 0;
  for (pugi::xml_node child = Raw().first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) ++count;
  }
  return count;
}

int32_t TXMLNode::GetInt32(const char* name) const {
  const std::string text = ChildText(name);
  return ForElement(name, [&] {
    const int64_t value = ParseInteger(text);
    // The text is parsed at 64 bits first, so "2147483648" is a valid integer that is then refused
    // here, and it also gets the element prefix.
    if (value < INT32_MIN || value > INT32_MAX) {
      throw MessageValueError("getal buiten het bereik van 32 bits: \"" + text + "\"");
    }
    return static_cast<int32_t>(value);
  });
}

int64_t TXMLNode::GetInt64(const char* name) const {
  const std::string text = ChildText(name);
  return ForElement(name, [&] { return ParseInteger(text); });
}

void TXMLNode::SetInteger(const char* name, int64_t value) const {
  SetChildText(name, FormatInteger(value));
}

Currency TXMLNode::GetAmount(const char* name) const {
  const std::string text = ChildText(name);
  return ForElement(name, [&] { return ParseAmount(text); });
}

void TXMLNode::SetAmount(const char* name, Currency value) const {
  SetChildText(name, FormatAmount(value));
}

Date TXMLNode::GetDate(const char* name) const {
  const std::string text = ChildText(name);
  return ForElement(name, [&] { return ParseDate(text); });
}

void TXMLNode::SetDate(const char* name, Date value) const {
  // Only the date, time stamp and character writers can throw MessageValueError, so only they go
  // through ForElement.
  SetChildText(name, ForElement(name, [&] { return FormatDate(value); }));
}

Date TXMLNode::GetTimestamp(const char* name) const {
  const std::string text = ChildText(name);
  return ForElement(name, [&] { return ParseTimestamp(text); });
}

void TXMLNode::SetTimestamp(const char* name, Date value) const {
  SetChildText(name, ForElement(name, [&] { return FormatTimestamp(value); }));
}

bool TXMLNode::GetIndicator(const char* name) const {
  const std::string text = ChildText(name);
  return ForElement(name, [&] { return ParseIndicator(text); });
}

void TXMLNode::SetIndicator(const char* name, bool value) const {
  SetChildText(name, FormatIndicator(value));
}

char16_t TXMLNode::GetChar(const char* name) const {
  const std::string text = ChildText(name);
  return ForElement(name, [&] { return ParseChar(text); });
}

void TXMLNode::SetChar(const char* name, char16_t value) const {
  SetChildText(name, ForElement(name, [&] { return FormatChar(value); }));
}

uint32_t TXMLNode::GetNumber9(const char* name) const {
  const std::string text = ChildText(name);
  return ForElement(name, [&] { return ParseNumber9(text); });
}

void TXMLNode::SetNumber9(const char* name, uint32_t value) const {
  SetChildText(name, FormatNumber9(value));
}

}  // namespace tavinor::return_message

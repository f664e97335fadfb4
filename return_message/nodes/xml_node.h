#pragma once
// The generic part of the message node layer: the message document, the node
// handle every element class derives from, and the list of repeated items.
//
// A document owns one pugixml tree. Nodes are small handles that share
// ownership of that tree, so a node stays valid as long as anyone holds it,
// also after the document object itself is gone. Reaching a child element
// through an accessor creates it at the end of its parent's children when it
// is missing; so the order of the children is the order in which they were
// first touched. Only element names without a prefix are made, and no
// namespace declaration other than the one the builder puts on the root.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"
#include "return_message/nodes/value_formats.h"

namespace tavinor::return_message {

class TXMLNode;

// An XML document built for one message.
class MessageDocument {
 public:
  // A new, empty document (no root element yet).
  MessageDocument();

  // The root element, or an empty node when the document has none yet.
  TXMLNode Root() const;
  // Makes the root element with the given name when there is none; returns the
  // root either way (even when it has another name).
  TXMLNode EnsureRoot(const char* name) const;

  // The message text: no XML declaration, one element a line indented by two
  // spaces per level, CR LF after every line including the last; attributes in
  // the order they were first set; character data escaped as XML 1.0 requires,
  // with carriage returns and line feeds inside values (and tabs inside
  // attribute values) as character references, so a reader gets them back.
  // Empty text for a document without a root.
  std::string Xml() const;

 private:
  friend class TXMLNode;
  explicit MessageDocument(std::shared_ptr<pugi::xml_document> tree) : tree_(std::move(tree)) {}
  std::shared_ptr<pugi::xml_document> tree_;
};

// A handle on one element. Every operation on an empty handle throws
// std::logic_error, so a builder fault cannot pass silently.
class TXMLNode {
 public:
  TXMLNode() = default;

  bool IsEmpty() const { return !node_; }
  explicit operator bool() const { return !IsEmpty(); }
  // The element name ("" for an empty handle).
  std::string Name() const;
  // The document the element belongs to.
  MessageDocument OwnerDocument() const;
  // The parent element, or an empty handle for the root.
  TXMLNode ParentNode() const;

  // The element's own text ("" when it has none).
  std::string Text() const;
  // Replaces the element's text. Throws MessageValueError (naming the element)
  // for text that is not UTF-8 or holds a character XML 1.0 does not allow.
  void SetText(std::string_view text) const;

  // Sets an attribute, keeping its place when it exists already, else adding
  // it after the others. Same text check as SetText.
  void SetAttribute(const char* name, std::string_view value) const;
  // The attribute's value, "" when it is absent.
  std::string Attribute(const char* name) const;

  // Appends a new child element at the end of the children and returns it, also
  // when a child of that name exists already (a second Wgf, for instance).
  TXMLNode AddChild(const char* name) const;
  // The first child element of that name, made at the end when there is none.
  TXMLNode ChildNode(const char* name) const;
  // Whether a child element of that name exists; never creates it.
  bool HasChild(const char* name) const;
  // The number of child elements of any name.
  int32_t ChildCount() const;

  // Text of the first child of that name, made empty at the end when missing.
  std::string ChildText(const char* name) const { return ChildNode(name).Text(); }
  // Sets the text of the first child of that name, made at the end when
  // missing. Bad text (see SetText) throws before anything is made.
  void SetChildText(const char* name, std::string_view text) const;

  bool operator==(const TXMLNode& other) const { return node_ == other.node_; }

 protected:
  TXMLNode(std::shared_ptr<pugi::xml_document> tree, pugi::xml_node node)
      : tree_(std::move(tree)), node_(node) {}

  // Typed children: the getters read the child's text in the element's format
  // and throw MessageValueError naming the element when it is not (an empty,
  // just created element included); the setters write the formatted value.
  int32_t GetInt32(const char* name) const;
  int64_t GetInt64(const char* name) const;
  void SetInteger(const char* name, int64_t value) const;
  Currency GetAmount(const char* name) const;
  void SetAmount(const char* name, Currency value) const;
  Date GetDate(const char* name) const;
  void SetDate(const char* name, Date value) const;
  Date GetTimestamp(const char* name) const;
  void SetTimestamp(const char* name, Date value) const;
  bool GetIndicator(const char* name) const;
  void SetIndicator(const char* name, bool value) const;
  char16_t GetChar(const char* name) const;
  void SetChar(const char* name, char16_t value) const;
  uint32_t GetNumber9(const char* name) const;
  void SetNumber9(const char* name, uint32_t value) const;

  // A child element under a node class.
  template <class Node>
  Node Child(const char* name) const {
    return Node(ChildNode(name));
  }

  // The pugixml element; throws std::logic_error for an empty handle.
  pugi::xml_node Raw() const;

 private:
  friend class MessageDocument;
  template <class Item>
  friend class TXMLNodeList;

  // SetText without the check of the text.
  void ReplaceText(std::string_view text) const;

  std::shared_ptr<pugi::xml_document> tree_;
  // A pugixml handle; changing the tree through it does not change the handle.
  mutable pugi::xml_node node_;
};

// The repeated child elements of one name under a parent, seen as a list of
// Item nodes. The list is a view: it holds no items of its own, so a list
// taken earlier sees items added later. The item name is not copied: pass a
// string that outlives the list (the element classes pass literals).
template <class Item>
class TXMLNodeList {
 public:
  TXMLNodeList(const TXMLNode& parent, const char* item_name)
      : parent_(parent), item_name_(item_name) {
    parent_.Raw();  // an empty parent is a builder fault
  }

  // The number of items.
  int32_t Count() const {
    int32_t count = 0;
    for (pugi::xml_node n = First(); n; n = n.next_sibling(item_name_)) ++count;
    return count;
  }

  // The item at a zero-based index in document order; walks the items from the
  // first, so visit them all by iterating instead. Throws std::out_of_range
  // when there is no such item.
  Item Items(int32_t index) const {
    int32_t i = 0;
    for (pugi::xml_node n = First(); n; n = n.next_sibling(item_name_), ++i) {
      if (i == index) return Wrap(n);
    }
    throw std::out_of_range(std::string("geen ") + item_name_ + " met index " +
                            std::to_string(index));
  }

  // Appends a new item at the end of the parent's children.
  Item Add() const { return Wrap(parent_.node_.append_child(item_name_)); }

  // Inserts a new item so that it becomes the parent's child element at the
  // given zero-based position among all its child elements (not only the
  // items): Insert(3) under a TijdvakCorrectie puts the item straight after
  // DatAanvTv, DatEindTv and CollectieveAangifte. An index equal to the number
  // of child elements appends. Throws std::out_of_range for any other index.
  Item Insert(int32_t index) const {
    // Walks only up to the position, so inserting near the front of a long
    // list stays cheap.
    if (index >= 0) {
      int32_t position = 0;
      pugi::xml_node before = parent_.Raw().first_child();
      for (; before; before = before.next_sibling()) {
        if (before.type() != pugi::node_element) continue;
        if (position == index) break;
        ++position;
      }
      if (before) return Wrap(parent_.node_.insert_child_before(item_name_, before));
      if (position == index) return Add();
    }
    throw std::out_of_range(std::string("kan ") + item_name_ + " niet op plaats " +
                            std::to_string(index) + " invoegen");
  }

  // Forward iteration over the items in document order.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Item;
    iterator() = default;
    iterator(const TXMLNodeList* list, pugi::xml_node node) : list_(list), node_(node) {}
    Item operator*() const { return list_->Wrap(node_); }
    iterator& operator++() {
      node_ = node_.next_sibling(list_->item_name_);
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& other) const { return node_ == other.node_; }

   private:
    const TXMLNodeList* list_ = nullptr;
    pugi::xml_node node_;
  };
  iterator begin() const { return iterator(this, First()); }
  iterator end() const { return iterator(this, pugi::xml_node()); }

 private:
  pugi::xml_node First() const { return parent_.node_.child(item_name_); }
  Item Wrap(pugi::xml_node node) const { return Item(TXMLNode(parent_.tree_, node)); }

  TXMLNode parent_;
  const char* item_name_;
};

}  // namespace tavinor::return_message

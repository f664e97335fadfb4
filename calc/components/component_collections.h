#pragma once
// The owning collections of wage components, with look-up by (Id, Groep)
// and enumerators.
//
// A collection holds its components by shared pointer: it owns them, and an
// outside holder may keep one alive after it left the collection. Clear and
// the destructor detach the components they drop (no calculation object, no
// collection), so a kept component never points at freed memory.
//
// Range-for works and gives references: for (TVastComponent& c : coll) ...

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "calc/components/loon_component.h"

namespace tavinor::calc {

class TRelatiefComponent;

// Iterator over a vector of shared pointers that gives the objects.
template <typename T>
class SharedItemIterator {
 public:
  using Base = typename std::vector<std::shared_ptr<T>>::const_iterator;
  using iterator_category = std::forward_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = T*;
  using reference = T&;

  SharedItemIterator() = default;
  explicit SharedItemIterator(Base it) : it_(it) {}
  T& operator*() const { return **it_; }
  T* operator->() const { return it_->get(); }
  SharedItemIterator& operator++() {
    ++it_;
    return *this;
  }
  SharedItemIterator operator++(int) {
    SharedItemIterator old = *this;
    ++it_;
    return old;
  }
  bool operator==(const SharedItemIterator& other) const = default;

 private:
  Base it_{};
};

// Enumerator in the classic form: starts before the first item; MoveNext
// advances while there is a next item; Current is the item or null.
template <typename Collection, typename T>
class ComponentEnumerator {
 public:
  explicit ComponentEnumerator(const Collection& collection) : collection_(&collection) {}
  bool MoveNext() {
    if (index_ >= collection_->Count() - 1) return false;
    ++index_;
    return true;
  }
  T* Current() const {
    if (index_ < 0 || index_ >= collection_->Count()) return nullptr;
    return &collection_->Item(index_);
  }

 private:
  const Collection* collection_;
  int index_ = -1;
};

// The fixed components of a calculation object.
class TVasteComponenten {
 public:
  explicit TVasteComponenten(TZorbLb* zorbLb = nullptr) : lZorbLb(zorbLb) {}
  ~TVasteComponenten();
  TVasteComponenten(const TVasteComponenten&) = delete;
  TVasteComponenten& operator=(const TVasteComponenten&) = delete;

  // Appends a new component of class T: the next unique id of the
  // calculation object, Groep 0, BuitenNettoBruto false.
  template <typename T = TVastComponent>
  T& Add() {
    auto component = std::make_shared<T>();
    T& added = *component;
    Append(std::move(component));
    return added;
  }

  // Frees (detaches) every component.
  void Clear();
  int Count() const { return static_cast<int>(lColl.size()); }
  // Throws std::out_of_range for an index outside 0 … Count − 1.
  TVastComponent& Item(int index) const;
  const std::shared_ptr<TVastComponent>& SharedItem(int index) const;
  // Shared ownership of a component of this collection (for holders that
  // must keep it alive); null when it is not in the collection.
  std::shared_ptr<TVastComponent> Share(const TVastComponent& component) const;
  // The first component with this pair, or null.
  std::shared_ptr<TVastComponent> ItemId(int id, int groep) const;
  TVastComponent* Find(int id, int groep) const;

  // Sum of slnwWaarde(slnw); without code 125 when zonderCode125.
  double TotaalSlnwWaarde(int slnw, bool zonderCode125 = false) const;

  ComponentEnumerator<TVasteComponenten, TVastComponent> GetEnumerator() const {
    return ComponentEnumerator<TVasteComponenten, TVastComponent>(*this);
  }
  SharedItemIterator<TVastComponent> begin() const {
    return SharedItemIterator<TVastComponent>(lColl.begin());
  }
  SharedItemIterator<TVastComponent> end() const { return SharedItemIterator<TVastComponent>(lColl.end()); }

 private:
  void Append(std::shared_ptr<TVastComponent> component);

  TZorbLb* lZorbLb;
  std::vector<std::shared_ptr<TVastComponent>> lColl;
};

using TVasteComponentenEnumerator = ComponentEnumerator<TVasteComponenten, TVastComponent>;

// The relative components of a calculation object, or the base list of a
// relative component.
class TRelatiefComponenten {
 public:
  // zorbLb: the calculation object the new components belong to; with
  // uniekeIds they also get its next unique id (the object's own list; a
  // base list does not use up ids).
  explicit TRelatiefComponenten(TZorbLb* zorbLb = nullptr, bool uniekeIds = false)
      : lZorbLb(zorbLb), lUniekeIds(uniekeIds) {}
  ~TRelatiefComponenten();
  TRelatiefComponenten(const TRelatiefComponenten&) = delete;
  TRelatiefComponenten& operator=(const TRelatiefComponenten&) = delete;

  // Appends a new component: Collectie this list, ZorbLb the list's
  // object, Groep 0, and the next unique id where the list hands them out.
  TRelatiefComponent& Add();
  void Clear();
  int Count() const { return static_cast<int>(lColl.size()); }
  TRelatiefComponent& Item(int index) const;
  const std::shared_ptr<TRelatiefComponent>& SharedItem(int index) const;
  std::shared_ptr<TRelatiefComponent> Share(const TRelatiefComponent& component) const;
  std::shared_ptr<TRelatiefComponent> ItemId(int id, int groep) const;
  TRelatiefComponent* Find(int id, int groep) const;

  // Sum of slnwWaarde(slnw); special-tariff components skipped when asked.
  double TotaalSlnwWaarde(int slnw, bool aZonderBijzonder) const;

  ComponentEnumerator<TRelatiefComponenten, TRelatiefComponent> GetEnumerator() const {
    return ComponentEnumerator<TRelatiefComponenten, TRelatiefComponent>(*this);
  }
  SharedItemIterator<TRelatiefComponent> begin() const {
    return SharedItemIterator<TRelatiefComponent>(lColl.begin());
  }
  SharedItemIterator<TRelatiefComponent> end() const {
    return SharedItemIterator<TRelatiefComponent>(lColl.end());
  }

  TZorbLb* ZorbLb() const { return lZorbLb; }
  void SetZorbLb(TZorbLb* zorbLb) { lZorbLb = zorbLb; }

 private:
  TZorbLb* lZorbLb;
  bool lUniekeIds;
  std::vector<std::shared_ptr<TRelatiefComponent>> lColl;
};

using TRelatiefComponentenEnumerator = ComponentEnumerator<TRelatiefComponenten, TRelatiefComponent>;

}  // namespace tavinor::calc

#pragma once
// An ordered list that owns its records. Records stay in the order they were
// added and keep their address for the list's lifetime; nothing removes one.

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace tavinor::return_data {

template <class T>
class OwnedList {
  using Storage = std::vector<std::unique_ptr<T>>;

  // Walks the list yielding records, not the pointers that hold them.
  template <class Value, class Base>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    Iterator() = default;
    explicit Iterator(Base base) : base_(base) {}
    reference operator*() const { return **base_; }
    pointer operator->() const { return base_->get(); }
    Iterator& operator++() { ++base_; return *this; }
    Iterator operator++(int) { Iterator old = *this; ++base_; return old; }
    bool operator==(const Iterator&) const = default;

   private:
    Base base_{};
  };

 public:
  using iterator = Iterator<T, typename Storage::iterator>;
  using const_iterator = Iterator<const T, typename Storage::const_iterator>;

  // Appends a new record with every property zero or empty.
  T& Add() { return *items_.emplace_back(std::make_unique<T>()); }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T& operator[](size_t i) { return *items_.at(i); }
  const T& operator[](size_t i) const { return *items_.at(i); }

  iterator begin() { return iterator(items_.begin()); }
  iterator end() { return iterator(items_.end()); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

 private:
  Storage items_;
};

}  // namespace tavinor::return_data

#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kelvane {

/// An immutable list whose copies share their elements: what a list property holds and hands out. A reader keeps its
/// snapshot however the property changes afterwards.
template <class T>
class List {
 public:
  using value_type = T;
  using const_iterator = const T*;
  using iterator = const_iterator;
  using size_type = std::size_t;

  List() = default;
  List(std::vector<T> elements)  // NOLINT(google-explicit-constructor)
      : elements_(elements.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(elements))) {}
  // Straight into the shared vector. Through a temporary one, an optimising g++ 12 warns that the moved-from temporary
  // frees memory inside the shared block, which it does not.
  List(std::initializer_list<T> elements)
      : elements_(elements.size() == 0 ? nullptr : std::make_shared<const std::vector<T>>(elements)) {}

  const T* data() const { return elements_ ? elements_->data() : nullptr; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  std::size_t size() const { return elements_ ? elements_->size() : 0; }
  bool empty() const { return !elements_; }
  const T& operator[](std::size_t position) const { return (*elements_)[position]; }
  const T& front() const { return elements_->front(); }
  const T& back() const { return elements_->back(); }

  /// The element at `position`; beyond the end a default one, which for pointers is null.
  T valueAt(std::size_t position) const { return position < size() ? (*this)[position] : T(); }

  bool contains(const T& element) const { return std::find(begin(), end(), element) != end(); }

  /// A copy to edit and set back.
  std::vector<T> toVector() const { return {begin(), end()}; }

  /// This list with one more element. It copies the list: build long ones in a vector.
  [[nodiscard]] List appending(T element) const {
    auto elements = toVector();
    elements.push_back(std::move(element));
    return elements;
  }

  friend bool operator==(const List& a, const List& b) {
    return a.elements_ == b.elements_ || std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::shared_ptr<const std::vector<T>> elements_;  // Null when empty.
};

/// A list of objects with identity.
template <class T>
using ObjectList = List<std::shared_ptr<T>>;

}  // namespace kelvane

#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvane {

/// A map kept as one vector of entries sorted by key: iteration, lookup and equality as for
/// `std::map<Key, Value, std::less<>>`, in a fraction of its memory and allocations. Keys that arrive in order are
/// appended, so building one from sorted keys costs O(n); any other insertion moves the entries after it.
/// Inserting or erasing invalidates iterators and references.
///
/// `Value` may be incomplete where the map is named, as in a recursive type.
template <class Key, class Value>
class FlatMap {
 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<Key, Value>;
  using size_type = std::size_t;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  static constexpr size_type kScannedSize = 16;

  FlatMap() = default;
  /// Of entries with the same key, the first is kept, as `std::map` does.
  FlatMap(std::initializer_list<value_type> entries) : FlatMap(entries.begin(), entries.end()) {}
  /// Entries in order of their keys are appended, so that copying another map costs O(n).
  template <std::input_iterator Iterator>
  FlatMap(Iterator first, Iterator last) {
    if constexpr (std::forward_iterator<Iterator>) entries_.reserve(std::distance(first, last));
    for (; first != last; ++first) try_emplace(first->first, first->second);
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const_iterator cbegin() const { return entries_.begin(); }
  const_iterator cend() const { return entries_.end(); }

  size_type size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  void reserve(size_type count) { entries_.reserve(count); }

  template <class K>
  iterator lower_bound(const K& key) {
    return std::ranges::lower_bound(entries_, key, std::less<>{}, &value_type::first);
  }
  template <class K>
  const_iterator lower_bound(const K& key) const {
    return std::ranges::lower_bound(entries_, key, std::less<>{}, &value_type::first);
  }

  template <class K>
  iterator find(const K& key) {
    return begin() + (std::as_const(*this).find(key) - cbegin());
  }
  /// A map of up to `kScannedSize` entries, such as a descriptor's fields, is scanned rather than searched: that reads
  /// its entries in order and mostly compares lengths, where a search mispredicts a branch at every step.
  template <class K>
  const_iterator find(const K& key) const {
    if (size() <= kScannedSize) return std::ranges::find(entries_, key, &value_type::first);
    const auto entry = lower_bound(key);
    return entry != end() && entry->first == key ? entry : end();
  }

  template <class K>
  bool contains(const K& key) const {
    return find(key) != end();
  }
  template <class K>
  size_type count(const K& key) const {
    return contains(key) ? 1 : 0;
  }

  template <class K>
  Value& at(const K& key) {
    const auto entry = find(key);
    if (entry == end()) throw std::out_of_range("FlatMap::at");
    return entry->second;
  }
  template <class K>
  const Value& at(const K& key) const {
    const auto entry = find(key);
    if (entry == end()) throw std::out_of_range("FlatMap::at");
    return entry->second;
  }

  /// The value under `key`, added as `Value()` if absent.
  template <class K>
  Value& operator[](K&& key) {
    return try_emplace(std::forward<K>(key)).first->second;
  }

  /// Adds an entry unless `key` is present; the value is made only for a new entry.
  template <class K, class... Arguments>
  std::pair<iterator, bool> try_emplace(K&& key, Arguments&&... arguments) {
    const auto place = placeFor(key);
    if (place != end() && place->first == key) return {place, false};
    return {insertAt(place, std::forward<K>(key), std::forward<Arguments>(arguments)...), true};
  }
  template <class K, class V>
  std::pair<iterator, bool> emplace(K&& key, V&& value) {
    return try_emplace(std::forward<K>(key), std::forward<V>(value));
  }
  std::pair<iterator, bool> insert(value_type entry) {
    return try_emplace(std::move(entry.first), std::move(entry.second));
  }

  template <class K, class V>
  std::pair<iterator, bool> insert_or_assign(K&& key, V&& value) {
    const auto place = placeFor(key);
    if (place == end() || place->first != key)
      return {insertAt(place, std::forward<K>(key), std::forward<V>(value)), true};
    place->second = std::forward<V>(value);
    return {place, false};
  }

  /// `hint` is where the key would go, such as from `lower_bound`; a wrong one costs a search.
  template <class K, class V>
  iterator emplace_hint(const_iterator hint, K&& key, V&& value) {
    const bool fits = (hint == cbegin() || std::prev(hint)->first < key) && (hint == cend() || key < hint->first);
    if (!fits) return try_emplace(std::forward<K>(key), std::forward<V>(value)).first;
    return insertAt(begin() + (hint - cbegin()), std::forward<K>(key), std::forward<V>(value));
  }

  iterator erase(const_iterator entry) { return entries_.erase(entry); }
  template <class K>
    requires(!std::convertible_to<const K&, const_iterator>)
  size_type erase(const K& key) {
    const auto entry = find(key);
    if (entry == end()) return 0;
    entries_.erase(entry);
    return 1;
  }

  // Not defaulted: that would need `Value` complete where the map is named.
  bool operator==(const FlatMap& other) const { return entries_ == other.entries_; }

 private:
  // The end when the key comes after every one, the usual case while building.
  template <class K>
  iterator placeFor(const K& key) {
    return empty() || entries_.back().first < key ? end() : lower_bound(key);
  }

  template <class K, class... Arguments>
  iterator insertAt(const_iterator place, K&& key, Arguments&&... arguments) {
    return entries_.emplace(place, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                            std::forward_as_tuple(std::forward<Arguments>(arguments)...));
  }

  std::vector<value_type> entries_;
};

}  // namespace kelvane

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "kelvane/interface/mac_address.h"

namespace kelvane {

/// The controllers that have asked an entity for unsolicited notifications. Any thread may use it.
class ControllerRegistrations {
 public:
  using Address = std::optional<AVBMACAddress>;

  /// Honest networks register a handful of controllers with an entity. Every change is sent to each, unicast to an
  /// address that a station may have invented and a switch then floods, so the table stays small.
  static constexpr std::size_t kLimit = 64;
  /// A station has a controller or two; beyond this, it is posing as many to take the table.
  static constexpr std::size_t kLimitPerAddress = 16;

  /// Replaces an earlier address. False if the controller would be new to the table, or to its address, and either
  /// is full.
  bool add(std::uint64_t entityID, Address address) {
    const std::lock_guard lock(mutex_);
    const auto known = addresses_.find(entityID);
    if (known != addresses_.end() && known->second == address) return true;
    const bool tableIsFull = known == addresses_.end() && addresses_.size() >= kLimit;
    const auto atAddress = static_cast<std::size_t>(std::ranges::count(addresses_ | std::views::values, address));
    if (tableIsFull || atAddress >= kLimitPerAddress) return false;
    addresses_.insert_or_assign(entityID, std::move(address));
    return true;
  }

  /// False if the controller was not registered.
  bool remove(std::uint64_t entityID) {
    const std::lock_guard lock(mutex_);
    return addresses_.erase(entityID) != 0;
  }

  std::vector<std::pair<std::uint64_t, Address>> all() const {
    const std::lock_guard lock(mutex_);
    return {addresses_.begin(), addresses_.end()};
  }

 private:
  mutable std::mutex mutex_;  // Guards `addresses_`.
  std::map<std::uint64_t, Address> addresses_;
};

}  // namespace kelvane

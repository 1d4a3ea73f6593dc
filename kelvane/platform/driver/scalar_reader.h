#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

#include "kelvane/platform/registry.h"

namespace kelvane::driver {

/// Takes a selector's inputs one by one. One that is missing or out of range reads as 0 and fails the reader.
class ScalarReader {
 public:
  explicit ScalarReader(Scalars inputs) : rest_(inputs) {}

  template <std::unsigned_integral T = std::uint64_t>
  T next(T maximum = std::numeric_limits<T>::max()) {
    ok_ = ok_ && !rest_.empty() && rest_.front() <= maximum;
    if (!ok_) return 0;
    const auto value = static_cast<T>(rest_.front());
    rest_ = rest_.subspan(1);
    return value;
  }

  bool hasMore() const { return !rest_.empty(); }

  /// Whether every input was taken, and each was good.
  [[nodiscard]] bool complete() const { return ok_ && rest_.empty(); }

 private:
  Scalars rest_;
  bool ok_ = true;
};

}  // namespace kelvane::driver

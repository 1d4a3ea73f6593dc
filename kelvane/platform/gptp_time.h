#pragma once

#include <compare>
#include <cstdint>

namespace kelvane {

/// A moment of gPTP time. Both parts read back as they were set.
class CNgPTPTime {
 public:
  constexpr CNgPTPTime() = default;
  constexpr CNgPTPTime(std::uint64_t seconds, std::uint32_t nanoseconds)
      : seconds_(seconds), nanoseconds_(nanoseconds) {}

  constexpr std::uint64_t seconds() const { return seconds_; }
  constexpr void setSeconds(std::uint64_t seconds) { seconds_ = seconds; }
  constexpr std::uint32_t nanoseconds() const { return nanoseconds_; }
  constexpr void setNanoseconds(std::uint32_t nanoseconds) { nanoseconds_ = nanoseconds; }

  constexpr auto operator<=>(const CNgPTPTime&) const = default;

 private:
  std::uint64_t seconds_ = 0;
  std::uint32_t nanoseconds_ = 0;
};

}  // namespace kelvane

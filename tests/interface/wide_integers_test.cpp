/*
 * Checks 128-bit and 256-bit arithmetic at the points where carries cross words; values are
 * written with the least significant word first, so {0, 1} is 2^64.
 */
#include "kelvane/interface/wide_integers.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

constexpr std::uint64_t kOnes = ~std::uint64_t{0};
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr QEM_U128 kLargest{kOnes, kOnes};

TEST(WideIntegers, SumsCarry) {
  EXPECT_EQ(QEM_add_128(kOnes, 1), (QEM_U128{0, 1}));
  EXPECT_EQ(QEM_add_128(kOnes, 0), (QEM_U128{kOnes, 0}));
  // The carry runs through all four words; the top one becomes 1 + (2^64 - 1) + 1, which leaves 1,
  // and the final carry is dropped.
  EXPECT_EQ((QEM_U256{{kOnes, kOnes, kOnes, 1}} + QEM_U256{{1, 0, 0, kOnes}}), (QEM_U256{{0, 0, 0, 1}}));
}

TEST(WideIntegers, ProductsAreWhole) {
  EXPECT_EQ(QEM_uint64mul(kOnes, kOnes), (QEM_U128{1, kOnes - 1}));
  EXPECT_EQ(QEM_uint64mul(0x0123456789ABCDEF, 0xFEDCBA9876543210), (QEM_U128{0x2236D88FE5618CF0, 0x0121FA00AD77D742}));
  // The middle word collects both cross products, 2 * 7 + 3 * 5 = 29.
  EXPECT_EQ((QEM_U128{2, 3} * QEM_U128{5, 7}), (QEM_U256{{10, 29, 21, 0}}));
  EXPECT_EQ(kLargest * kLargest, (QEM_U256{{1, 0, kOnes - 1, kOnes}}));
  EXPECT_EQ(kLargest * 2, (QEM_U256{{kOnes - 1, kOnes, 1, 0}}));
  EXPECT_EQ(2 * kLargest, (QEM_U256{{kOnes - 1, kOnes, 1, 0}}));
}

TEST(WideIntegers, QuotientsRoundDown) {
  // Dividing by zero yields the largest value instead of trapping. The fourth row undoes the
  // square of 2^64 - 1 from above.
  const struct {
    QEM_U128 dividend, divisor, quotient;
  } cases[] = {
      {{10, 0}, {3, 0}, {3, 0}},
      {{3, 0}, {0, 1}, {0, 0}},
      {{0, 1}, {3, 0}, {0x5555555555555555, 0}},
      {{1, kOnes - 1}, {kOnes, 0}, {kOnes, 0}},
      {kLargest, {1, 1}, {kOnes, 0}},
      {kLargest, {1, kTopBit}, {1, 0}},
      {{10, 0}, {0, 0}, kLargest},
  };
  for (const auto& row : cases) EXPECT_EQ(row.dividend / row.divisor, row.quotient) << "row " << &row - cases;
}

}  // namespace
}  // namespace kelvane

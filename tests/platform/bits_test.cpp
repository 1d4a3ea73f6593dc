/*
 * Checks that bit fields read and write only the bits between their two inclusive ends.
 */
#include "kelvane/platform/bits.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(BitField, TouchesOnlyItsOwnBits) {
  using Middle = BitField<unsigned, 11, 4>;
  EXPECT_EQ(Middle::of(0xABCD), 0xBCU);
  EXPECT_EQ(Middle::with(std::uint16_t{0xABCD}, 0x12), 0xA12D);
  // The value is cut to the field's eight bits, so nothing spills above bit 11.
  EXPECT_EQ(Middle::with(std::uint16_t{0}, 0xFFF), 0x0FF0);
}

TEST(BitField, ReachesBothEndsOfTheWidestWord) {
  using Whole = BitField<std::uint64_t, 63, 0>;
  EXPECT_EQ(Whole::of(0x8000000000000001), 0x8000000000000001);
  EXPECT_EQ(Flag<63>::with(std::uint64_t{1}, true), 0x8000000000000001);
  EXPECT_EQ(Flag<0>::with(~std::uint64_t{0}, false), 0xFFFFFFFFFFFFFFFE);
}

}  // namespace
}  // namespace kelvane

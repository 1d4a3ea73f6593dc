/*
 * Checks the conversions between property-list values and display text, for single values and,
 * element by element, for arrays.
 */
#include "kelvane/interface/transformers.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(Transformers, EntityIDsBecomeText) {
  EXPECT_EQ(AVBEUI64Transformer::transformedValue(1), "0x0000000000000001");
  EXPECT_TRUE(AVBEUI64Transformer::transformedValue("1").isNull());
  // Elements of the wrong type become null in place, so positions are kept; a nested array is not
  // descended into.
  EXPECT_EQ(AVBEUI64Transformer::transformedValue(Plist::Array{0xFFEEDDCCBBAA9988U, "1", Plist::Array{1, 2}}),
            (Plist::Array{"0xffeeddccbbaa9988", {}, {}}));
}

TEST(Transformers, TextsBecomeEntityIDs) {
  EXPECT_EQ(AVBEUI64Transformer::reverseTransformedValue("0xffeeddccbbaa9988"), 0xFFEEDDCCBBAA9988U);
  EXPECT_TRUE(AVBEUI64Transformer::reverseTransformedValue(1).isNull());
  // Text is read as hexadecimal with or without a prefix, so "10" is 16, and unreadable text gives
  // 0, not null.
  EXPECT_EQ(AVBEUI64Transformer::reverseTransformedValue(Plist::Array{" 0X1f", "10", "none", 5}),
            (Plist::Array{31, 16, 0, {}}));
}

TEST(Transformers, FlagsBecomeConnectionStates) {
  EXPECT_EQ(AVBConnectedTransformer::transformedValue(0), "Disconnected");
  EXPECT_TRUE(AVBConnectedTransformer::transformedValue("yes").isNull());
  // 256 has a low byte of zero but still counts as connected.
  EXPECT_EQ(AVBConnectedTransformer::transformedValue(Plist::Array{256, false, "yes"}),
            (Plist::Array{"Connected", "Disconnected", {}}));
}

}  // namespace
}  // namespace kelvane

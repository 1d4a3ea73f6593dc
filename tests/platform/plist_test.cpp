#include "kelvane/platform/plist.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kelvane {
namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

TEST(Plist, WhatIsMissingOrOfTheWrongKindReadsAsAbsent) {
  const Plist value = Plist::Dictionary{{"name", "jack"}, {"list", Plist::Array{1, 2}}};
  EXPECT_EQ(value["list"].at(1).number<int>(), 2);
  EXPECT_TRUE(value["list"].at(2).isNull());
  EXPECT_TRUE(value["missing"]["deeper"].at(0).isNull());
  EXPECT_EQ(value["name"].numberOr<int>(7), 7);
  EXPECT_TRUE(value["name"].elements().empty());
  EXPECT_EQ(value["list"].optionalString(), std::nullopt);
  EXPECT_FALSE(value["name"].isBoolean());
}

TEST(Plist, IntegersKeepTheirLowBitsAndFloatsSaturate) {
  EXPECT_EQ(Plist(kLargest).number<std::uint64_t>(), kLargest);
  EXPECT_EQ(Plist(0x12345).number<std::uint16_t>(), 0x2345);
  EXPECT_EQ(Plist(-2.9).number<int>(), -2);
  EXPECT_EQ(Plist(-2.9).number<unsigned>(), 0U);
  EXPECT_EQ(Plist(0x1p64).number<std::uint64_t>(), kLargest);
  EXPECT_EQ(Plist(std::nan("")).number<int>(), 0);
  EXPECT_EQ(Plist(true).number<int>(), 1);
}

TEST(Plist, NumbersAreEqualOnlyWhenTheirExactValuesAre) {
  const std::tuple<Plist, Plist, bool> cases[] = {
      {1, 1U, true},
      {true, 1.0, true},
      {std::nan(""), std::nan(""), true},
      {Plist::Array{1, 2}, Plist::Array{1U, 2.0}, true},
      {-1, kLargest, false},
      {kLargest, 0x1p64, false},
      {0x20000000000001, 0x1p53, false},
      {1, 1.5, false},
      {1, "1", false},
      {0, Plist(), false},
  };
  for (const auto& [a, b, equal] : cases) {
    EXPECT_EQ(a == b, equal) << a.description() << " and " << b.description();
    EXPECT_EQ(b == a, equal) << b.description() << " and " << a.description();
  }
}

TEST(Plist, IsBuiltStepByStepWithoutTouchingItsCopies) {
  Plist list;
  list.append(Bytes{0x01, 0xAB});
  list.append(0.5);
  Plist value = "not yet a dictionary";
  value.set("list", list);
  value.set("flag", false);
  value.set("name", "first");
  const Plist copy = value;
  value.set("name", "second");
  value.set("flag", {});
  EXPECT_EQ(copy.description(), R"({flag: false, list: [<01ab>, 0.5], name: "first"})");
  EXPECT_EQ(value.description(), R"({list: [<01ab>, 0.5], name: "second"})");
}

TEST(Plist, MayBeAssignedAPartOfItself) {
  const std::string text(64, 'x');
  Plist value = Plist::Dictionary{{"outer", Plist::Dictionary{{"inner", text}}}};
  value = value["outer"];
  value = std::move(value.dictionary()->at("inner"));
  EXPECT_EQ(value, text);
}

}  // namespace
}  // namespace kelvane

/*
 * Checks a value that may be null, a boolean, a number, a string, bytes, an array or a dictionary.
 * Reading is forgiving: a missing part or a wrong kind gives null, nothing or a default, so
 * lookups can be chained. Changing a value leaves its copies alone. The dictionary is a map sorted
 * by key, and several tests compare its description because that shows the order.
 */
#include "kelvane/platform/plist.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

TEST(Plist, WhatIsMissingOrOfTheWrongKindReadsAsAbsent) {
  const Plist value = Plist::Dictionary{{"name", "jack"}, {"list", Plist::Array{1, 2}}};
  EXPECT_EQ(value["list"].at(1).number<int>(), 2);
  EXPECT_TRUE(value["list"].at(2).isNull());
  // A missing key yields null, and looking into null yields null again.
  EXPECT_TRUE(value["missing"]["deeper"].at(0).isNull());
  EXPECT_EQ(value["name"].numberOr<int>(7), 7);
  EXPECT_TRUE(value["name"].elements().empty());
  EXPECT_EQ(value["list"].optionalString(), std::nullopt);
  EXPECT_FALSE(value["name"].isBoolean());
}

TEST(Plist, IntegersKeepTheirLowBitsAndFloatsSaturate) {
  EXPECT_EQ(Plist(kLargest).number<std::uint64_t>(), kLargest);
  // Integers are cut to their low bits, here 16, while the floating-point cases below are
  // truncated toward zero and clamped to the range of the type.
  EXPECT_EQ(Plist(0x12345).number<std::uint16_t>(), 0x2345);
  EXPECT_EQ(Plist(-2.9).number<int>(), -2);
  EXPECT_EQ(Plist(-2.9).number<unsigned>(), 0U);
  EXPECT_EQ(Plist(0x1p64).number<std::uint64_t>(), kLargest);
  EXPECT_EQ(Plist(std::nan("")).number<int>(), 0);
  EXPECT_EQ(Plist(true).number<int>(), 1);
}

TEST(Plist, NumbersAreEqualOnlyWhenTheirExactValuesAre) {
  // The unequal pairs would pass for equal after a careless conversion: -1 as unsigned is 2^64-1,
  // which as a double rounds to 2^64, and 2^53+1 rounds to 2^53. NaN equals itself here, unlike a
  // plain double.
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
  // Setting a key turns the string into a dictionary, as append turned null into an array.
  value.set("list", list);
  value.set("flag", false);
  value.set("name", "first");
  const Plist copy = value;
  value.set("name", "second");
  // Setting null removes the key.
  value.set("flag", {});
  EXPECT_EQ(copy.description(), R"({flag: false, list: [<01ab>, 0.5], name: "first"})");
  EXPECT_EQ(value.description(), R"({list: [<01ab>, 0.5], name: "second"})");
}

TEST(Plist, MayBeAssignedAPartOfItself) {
  const std::string text(64, 'x');
  Plist value = Plist::Dictionary{{"outer", Plist::Dictionary{{"inner", text}}}};
  value = value["outer"];
  // The source lies inside the value being replaced, so it has to be taken out before the old
  // contents are freed.
  value = std::move(value.dictionary()->at("inner"));
  EXPECT_EQ(value, text);
}

TEST(PlistDictionary, KeepsItsKeysInOrderAndTheFirstOfAKeyInALiteral) {
  using Dictionary = Plist::Dictionary;
  // Keys compare by character code: the empty key, B, a, ab. Of the two values given for b the
  // first, 1, is kept.
  const std::pair<Dictionary, const char*> cases[] = {
      {{}, "{}"},
      {{{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}, {"a", 5}}, "{a: 2, b: 1, c: 4}"},
      {{{"a", 1}, {"a", 2}, {"b", 3}}, "{a: 1, b: 3}"},
      {{{"ab", 1}, {"a", 2}, {"B", 3}, {"", 4}}, R"({: 4, B: 3, a: 2, ab: 1})"},
  };
  for (const auto& [entries, description] : cases) {
    EXPECT_EQ(Plist(entries).description(), description);
    EXPECT_EQ(Plist(Dictionary(entries.begin(), entries.end())).description(), description);
  }
}

TEST(PlistDictionary, InsertsInPlaceAndReplacesOnlyWhenAsked) {
  Plist::Dictionary entries;
  EXPECT_TRUE(entries.emplace("m", 1).second);
  EXPECT_TRUE(entries.try_emplace("z", 2).second);
  EXPECT_FALSE(entries.emplace("m", 3).second);
  EXPECT_FALSE(entries.try_emplace(std::string_view("z"), 4).second);
  entries.emplace_hint(entries.end(), "a", 5);  // A wrong hint.
  entries.emplace_hint(entries.find("z"), "p", 6);
  // Returns false because p exists, but unlike emplace it still replaces 6 with 7.
  EXPECT_FALSE(entries.insert_or_assign("p", 7).second);
  EXPECT_TRUE(entries.insert({"c", 8}).second);
  entries["b"] = 9;
  EXPECT_EQ(Plist(entries).description(), "{a: 5, b: 9, c: 8, m: 1, p: 7, z: 2}");
}

TEST(PlistDictionary, FindsErasesAndComparesByKey) {
  Plist::Dictionary entries{{"one", 1}, {"two", 2}, {"three", 3}};
  const std::string_view key = "three, not two";
  // The view goes on past these five characters without a terminator, so the lookup has to respect
  // its length.
  EXPECT_EQ(entries.at(key.substr(0, 5)), 3);
  EXPECT_EQ(entries.find(key), entries.end());
  EXPECT_EQ(entries.count("two"), 1U);
  EXPECT_THROW((void)entries.at("four"), std::out_of_range);
  EXPECT_EQ(entries.erase("four"), 0U);
  EXPECT_EQ(entries.erase("one"), 1U);
  // The order left is three, two, so this erases three and returns the entry after it.
  EXPECT_EQ(entries.erase(entries.begin())->first, "two");
  EXPECT_FALSE(entries.contains("three"));
  const Plist::Dictionary expected{{"two", 2}};
  EXPECT_EQ(entries, expected);
  EXPECT_NE(entries, (Plist::Dictionary{{"two", 2.5}}));
  EXPECT_NE(entries, (Plist::Dictionary{{"Two", 2}}));
  EXPECT_NE(entries, (Plist::Dictionary{{"two", 2}, {"zero", 0}}));
}

// Short maps are scanned and longer ones searched, so the sizes lie on both sides of the line between them.
TEST(PlistDictionary, FindsEachOfItsKeysAndNoOtherAtEverySize) {
  constexpr std::size_t kScanned = Plist::Dictionary::kScannedSize;
  for (const std::size_t size : {std::size_t{1}, kScanned, kScanned + 1, 3 * kScanned}) {
    SCOPED_TRACE(size);
    Plist::Dictionary entries;
    // Counting down puts each new entry in front of the ones before it.
    for (std::size_t i = size; i-- > 0;) entries.emplace(formatted("key %02zu", i), i);
    entries.find("key 00")->second = "changed";
    EXPECT_EQ(std::as_const(entries).at("key 00"), "changed");
    for (std::size_t i = 1; i < size; ++i) EXPECT_EQ(std::as_const(entries).at(formatted("key %02zu", i)), i);
    // The text "key 99" is missing only while 3 * kScanned stays below 100.
    for (const char* missing : {"", "key", "key 00 ", "key 0", "key 99", "kez 00"}) {
      EXPECT_EQ(entries.find(missing), entries.end()) << missing;
    }
  }
}

}  // namespace
}  // namespace kelvane

/*
 * Checks the address type as a plain value, in its conversions, parsing, order, hash and
 * observation, and then as the holder of a lease on an allocated address. LeasedAddress supplies a
 * lease that counts its own destruction, so a test can tell exactly when the last copy has gone.
 */
#include "kelvane/interface/mac_address.h"

#include <unordered_set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/observable.h"
#include "tests/support/hex.h"

namespace kelvane {
namespace {

using test::hex;

constexpr auto kAddress = AVBMACAddress::fromInteger(0x91E0F000FE01);

/// Stands in for an address that MAAP allocated.
class LeasedAddress : public AVBMACAddress {
 public:
  explicit LeasedAddress(int& releases) : AVBMACAddress(kAddress.bytes(), std::make_unique<Lease>(releases)) {}

 private:
  struct Lease : MACAddressLease {
    explicit Lease(int& counter) : releases(counter) {}
    // Runs when the last address that shares the lease lets go of it, so the counter must outlive
    // those addresses.
    ~Lease() override { ++releases; }
    int& releases;
  };
};

TEST(MACAddress, OffersItsBytesInEveryForm) {
  EXPECT_EQ(kAddress.dataRepresentation(), hex("91 e0 f0 00 fe 01"));
  EXPECT_EQ(kAddress.stringRepresentation(), "91:e0:f0:00:fe:01");
  EXPECT_EQ(AVBMACAddress({1, 2, 3, 4, 5, 6}).toInteger(), 0x010203040506U);
  EXPECT_THAT(kAddress.description(), testing::MatchesRegex(R"(<AVBMACAddress\(0x.*\)> address:91:e0:f0:00:fe:01)"));
  AVBMACAddress::Octets copy{};
  kAddress.getAddress(copy);
  EXPECT_EQ(toBytes(copy), hex("91 e0 f0 00 fe 01"));
  EXPECT_EQ(AVBMACAddress::maapRandomAssign().dataRepresentation(), hex("00*6"));
}

TEST(MACAddress, TakesATextOnlyIfAllSixNumbersParse) {
  constexpr std::uint64_t kUnchanged = 0x91E0F000FE01;
  // A number above ff keeps its low byte: 100 gives 00 and 1ff gives ff. Whatever follows the
  // sixth number is ignored, but junk after an earlier one rejects the text and leaves the address
  // as it was.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"AA:bb:Cc:00:0d:e", 0xAABBCC000D0E},
      {" 0x1 :\n0X2: 3\t:4:5:6", 0x010203040506},
      {"100:1ff:0:0:0:1", 0x00FF00000001},
      {"1:2:3:4:5:6:", 0x010203040506},
      {"1:2:3:4:5:6zz:7", 0x010203040506},
      {"", kUnchanged},
      {"1:2:3:4:5", kUnchanged},
      {"1:2:3:4:5:", kUnchanged},
      {"1:2:3:4:5:zz", kUnchanged},
      {"1:2::4:5:6", kUnchanged},
      {"1:2z:3:4:5:6", kUnchanged},
      {"1:2 2:3:4:5:6", kUnchanged},
      {"1-2-3-4-5-6", kUnchanged},
  };
  for (const auto& [text, expected] : cases) {
    AVBMACAddress address = kAddress;
    address.setStringRepresentation(text);
    EXPECT_EQ(address.toInteger(), expected) << text;
  }
}

TEST(MACAddress, OrdersAndHashesByItsBytes) {
  // Both values fit the first three bytes shifted up by eight bits and combined by OR with the
  // last three: 01020300 | 00040506 = 01060706.
  EXPECT_EQ(AVBMACAddress::fromInteger(0x010203040506).hash(), 0x01060706U);
  EXPECT_EQ(kAddress.hash(), 0x91E0FE01U);
  EXPECT_LT(AVBMACAddress::fromInteger(0x01FFFFFFFFFF), AVBMACAddress::fromInteger(0x020000000000));
  EXPECT_EQ((std::unordered_set{kAddress, AVBMACAddress(), kAddress}).size(), 2U);
}

TEST(MACAddress, ObserverOfOneViewHearsEveryRealChange) {
  Observed<AVBMACAddress> address(AVBMACAddress::fromInteger(0x90E0F000FE01));
  std::vector<std::string> seen;
  const auto observation =
      address.observe(&AVBMACAddress::stringRepresentation, [&](const std::string& text) { seen.push_back(text); });

  // The multicast flag is the lowest bit of the first byte, so 90 becomes 91 and then 90 again.
  // The repeated true changes nothing and is not reported, nor are data of zero or seven bytes.
  for (const bool multicast : {true, true, false}) {
    address.update([&](AVBMACAddress& value) { value.setMulticast(multicast); });
    EXPECT_EQ(address.value().isMulticast(), multicast);
  }
  for (const char* data : {"", "01*7", "02*6"}) {
    address.update([&](AVBMACAddress& value) { value.setDataRepresentation(hex(data)); });
  }
  EXPECT_THAT(seen, testing::ElementsAre("91:e0:f0:00:fe:01", "90:e0:f0:00:fe:01", "02:02:02:02:02:02"));
}

TEST(MACAddress, LeaseLastsUntilTheLastCopyOfAnyTypeHasGone) {
  int releases = 0;
  // Conversion to the base type drops the derived class but not the lease.
  AVBMACAddress first = LeasedAddress(releases);
  AVBMACAddress second;
  second = first;
  first = kAddress;
  // The move hands the lease on. The self-assignment after it goes through as_const to pick the
  // copy form, which must not release the lease on the way.
  std::optional<AVBMACAddress> third = std::move(second);
  *third = std::as_const(*third);
  EXPECT_EQ(releases, 0);
  third.reset();
  EXPECT_EQ(releases, 1);
}

TEST(MACAddress, LeasedAddressCannotBeChangedAndEqualsOnlyItsKind) {
  int releases = 0;
  AVBMACAddress leased = LeasedAddress(releases);
  leased.setMulticast(false);
  leased.setStringRepresentation("1:2:3:4:5:6");
  leased.setDataRepresentation(hex("02*6"));
  EXPECT_EQ(leased, kAddress);
  // Read before the temporary LeasedAddress below, whose end adds a release.
  EXPECT_EQ(releases, 0);

  // isEqual is not symmetric: a plain address accepts a leased one with the same bytes, but a
  // leased one wants another leased one. The == above compares bytes alone.
  EXPECT_TRUE(kAddress.isEqual(leased));
  EXPECT_TRUE(leased.isEqual(LeasedAddress(releases)));
  EXPECT_FALSE(leased.isEqual(kAddress));
  EXPECT_FALSE(kAddress.isEqual(AVBMACAddress()));
}

}  // namespace
}  // namespace kelvane

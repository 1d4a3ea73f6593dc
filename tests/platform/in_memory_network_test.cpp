/*
 * Drives a simulated network through the driver's adapters and checks what it delivers. The
 * fixture brings up two interfaces; frames leave through the first or through a tap, and
 * subscribed handlers or the tap record what arrives. Handlers follow simulated time, so a test
 * settles or advances the manual clock before it reads their records, whereas a tap is read
 * straight after sending.
 */
#include "kelvane/platform/in_memory_network.h"

#include <algorithm>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/driver.h"
#include "tests/support/hex.h"

namespace kelvane::driver {
namespace {

using namespace std::chrono_literals;
using test::hex;
using testing::ElementsAre;
using testing::IsEmpty;

// The lowest bit of the first octet, 0x91, is set, which marks a group address. In 0x02 it is
// clear, so kSecond names one station, mem1.
constexpr MAC kGroup = 0x91E0F0010000;
constexpr MAC kSecond = 0x020000000002;

class InMemoryNetworkTest : public testing::Test {
 protected:
  std::shared_ptr<Adapter> add(const char* name) {
    network_.addInterface({.name = name});
    auto adapter = Driver::shared().adapterNamed(name);
    adapter->openLink();
    return adapter;
  }

  // Records the number that follows the subtype.
  Adapter::Subscription listen(Adapter& adapter, FrameFilter filter, std::vector<int>& numbers) {
    // For the payload FA 00 00 05 the big-endian word is 0xFA000005, and the mask leaves 5. The
    // vector has to outlive the subscription.
    return adapter.subscribe(filter,
                             [&](const Frame& frame) { numbers.push_back(ByteReader(frame.payload).u32() & 0xFFFF); });
  }

  void send(MAC destination, std::uint8_t subtype, std::uint16_t number) {
    std::array<std::uint8_t, 4> payload{};
    ByteWriter(payload).u8(subtype).u8(0).u16(number);
    first_->send({.destination = destination, .etherType = kEtherTypeAVTP, .payload = payload});
  }

  ManualClock clock_;
  InMemoryNetwork network_;
  // Members are built in the order of their declaration, and add uses the network, so the adapters
  // have to follow it.
  std::shared_ptr<Adapter> first_ = add("mem0");
  std::shared_ptr<Adapter> second_ = add("mem1");
};

TEST_F(InMemoryNetworkTest, InterfacesAppearInTheRegistryAndLeaveNothingBehind) {
  network_.addInterface(
      {.name = "air0", .macAddress = 0x020000123456, .linkSpeed = 54'000'000, .kind = InMemoryNetwork::Kind::WiFi});
  EXPECT_THROW(network_.addInterface({.name = "air0"}), std::invalid_argument);
  const auto interface = findService(abi::interfaceMatching("air0"));
  EXPECT_EQ(interface.className(), "KS80211Interface");
  EXPECT_EQ(interface.property("KSMACAddress"), Plist(hex("020000123456")));
  EXPECT_EQ(interface.parent().className(), "KS80211Controller");
  EXPECT_EQ(interface.parent().property("KSLinkSpeed"), Plist(54'000'000));

  const std::weak_ptr adapter = Driver::shared().adapterNamed("air0");
  network_.removeInterface("air0");
  EXPECT_TRUE(interface.isTerminated());
  EXPECT_TRUE(adapter.expired());
}

TEST_F(InMemoryNetworkTest, SentFramesArePaddedTaggedAndRefusedWhenTooLong) {
  const auto tap = network_.addTap();
  const Bytes head = hex("0102");
  const Bytes tail = hex("03");
  const Bytes longest(1500);
  // The tag word is priority 3 shifted left by 13 plus VLAN 2, which gives 0x6002. Header, tag and
  // payload make 21 bytes, so 39 zeros fill the frame up to 60.
  first_->send(
      {.destination = kGroup, .etherType = 0x22F0, .vlan = VLANTag{2, 3}, .payload = head, .morePayload = tail});
  EXPECT_EQ(first_->send({.payload = longest, .morePayload = tail}), KSReturn::BadArgument);
  EXPECT_THAT(tap->take(), ElementsAre(hex("91E0F0010000 020000000001 8100 6002 22F0 010203 00*39")));

  EXPECT_EQ(first_->send(std::vector<OutgoingFrame>(70, {.payload = longest})), KSReturn::Success);
  EXPECT_EQ(tap->take().size(), 70);
}

TEST_F(InMemoryNetworkTest, FramesReachTheirAddresseeOrGroupAndTheMatchingSubscribers) {
  const auto third = add("mem2");
  std::vector<int> own, member, otherSubtype, outsider;
  const auto a = listen(*first_, {kEtherTypeAVTP, {}, kGroup}, own);
  auto b = listen(*second_, {kEtherTypeAVTP, 0xFA, kGroup}, member);
  const auto c = listen(*second_, {kEtherTypeAVTP, 0xFB}, otherSubtype);
  const auto d = listen(*third, {kEtherTypeAVTP}, outsider);

  send(kGroup, 0xFA, 1);
  send(kSecond, 0xFA, 2);
  send(kSecond, 0xFB, 3);
  network_.setConnected("mem1", false);
  send(kSecond, 0xFA, 4);
  network_.setConnected("mem1", true);
  // Lets 1 and 2 arrive before their subscription ends. Number 6 then tests the group: c would
  // take its subtype, but the membership ended with b.
  clock_.settle();
  b = {};
  send(kSecond, 0xFA, 5);
  send(kGroup, 0xFB, 6);
  clock_.settle();

  EXPECT_THAT(member, ElementsAre(1, 2));
  EXPECT_THAT(otherSubtype, ElementsAre(3));
  EXPECT_THAT(own, IsEmpty());
  EXPECT_THAT(outsider, IsEmpty());
}

TEST_F(InMemoryNetworkTest, BrokenFramesAreDroppedAndAHandlerMayEndItsSubscription) {
  const auto tap = network_.addTap();
  std::vector<std::optional<VLANTag>> tags;
  Adapter::Subscription subscription = second_->subscribe({kEtherTypeAVTP, 0x02}, [&](const Frame& frame) {
    // What the handler captured has to survive this line, since the next one still uses it.
    subscription = {};
    tags.push_back(frame.vlan);
  });
  // The first five are cut short or, with 1501 bytes of payload, too long. In 0x7005 the top three
  // bits hold priority 3 and the low twelve VLAN 5. The last frame is valid, but the subscription
  // has ended by then.
  for (const char* rest : {"", "22", "22F0", "8100 6002 22", "22F0 02 00*1500", "8100 7005 22F0 02", "22F0 02"}) {
    tap->send(hex(std::string("020000000002 020000000009 ") + rest));
  }
  clock_.settle();
  EXPECT_THAT(tags, ElementsAre(VLANTag{5, 3}));
}

TEST_F(InMemoryNetworkTest, ConditionsLoseDuplicateDelayAndReorderRepeatably) {
  const auto run = [&] {
    // Setting the conditions restarts the random sequence from the seed, so the second run can
    // equal the first.
    network_.setConditions({.loss = 0.2, .duplication = 0.1, .delay = 5ms, .jitter = 2ms, .seed = 7});
    std::vector<int> numbers;
    const auto subscription = listen(*second_, {kEtherTypeAVTP}, numbers);
    for (int i = 0; i < 1000; ++i) send(kSecond, 0xFB, i);
    clock_.advance(5ms - 1ns);
    EXPECT_THAT(numbers, IsEmpty());
    // This reaches 7 ms, the delay plus the largest jitter, when the last frame is due.
    clock_.advance(2ms + 1ns);
    return numbers;
  };
  const auto numbers = run();
  const auto distinct = std::set(numbers.begin(), numbers.end()).size();
  EXPECT_NEAR(distinct, 800, 50);
  // About a tenth of the 800 frames that survive the loss arrive twice.
  EXPECT_NEAR(numbers.size() - distinct, 80, 35);
  EXPECT_FALSE(std::ranges::is_sorted(numbers));
  EXPECT_EQ(run(), numbers);
}

}  // namespace
}  // namespace kelvane::driver

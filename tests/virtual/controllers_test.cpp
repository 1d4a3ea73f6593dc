// The entity among several controllers: acquisition, locks and notifications.

#include <algorithm>
#include <iterator>
#include <map>
#include <ranges>
#include <set>

#include "kelvane/model/controls/control.h"
#include "tests/virtual/entity_fixture.h"

namespace kelvane::test {
namespace {

constexpr std::uint16_t kAcquire = 0x00;
constexpr std::uint16_t kLock = 0x01;
constexpr std::uint16_t kAvailable = 0x02;
constexpr std::uint16_t kRegister = 0x24;

// For a command `to` holds the target, so this is a command sent to A with an empty payload.
// Sequence IDs are not compared, so it matches a repeated probe too.
const Sent kProbeOfA{kA, 0x03, {0, ""}};

class Controllers : public EntityTest {
 protected:
  // Empties the tap, then drops the interim answers, which carry status 9, and the probes of A.
  std::vector<Sent> finalAnswers() {
    auto messages = sent();
    std::erase_if(messages, [](const Sent& message) { return message.answer.status == 9 || message == kProbeOfA; });
    return messages;
  }

  // Sends a command from `station` as `controller`, and returns the status of the one answer to it.
  int askAt(std::uint64_t station, std::uint64_t controller, std::uint16_t commandType) {
    // Built by hand because send() derives the station from the controller ID, while here the two
    // may differ. The body is 8 bytes of controller ID, 2 of sequence ID and 2 of command type.
    Bytes body(12);
    ByteWriter(body).u64(controller).u16(++sequenceID_).u16(commandType);
    sendFrame(station, 0xFB, 0, 0, kEntityID, body);
    std::vector<int> statuses;
    for (const Bytes& frame : tap_->take()) {
      // Byte 14 follows the Ethernet header and holds the subtype; byte 15 is 1 for a response.
      // The status is the upper five bits of byte 16, so 0x40 there reads as 8.
      if (frame[14] == 0xFB && frame[15] == 1) statuses.push_back(frame[16] >> 3);
    }
    return statuses.size() == 1 ? statuses[0] : -1;
  }

  // The base is constructed first, so the clock, network and tap exist by the time this publishes,
  // before the body of each test.
  const std::shared_ptr<Device> device_ = publish<Device>();
};

// The payload starts with 4 bytes of flags and 8 of owner ID, so "00*11 0a 00*4" means no flags
// and owner A. Flag 0x80000000 asks for a release, which gets 7 while there is no owner and 4,
// naming the owner, when another controller sends it.
TEST_F(Controllers, OnlyTheOwnerReleases) {
  EXPECT_EQ(ask(kA, kAcquire, "80000000 ff*8 00*4"), Answer(7, "80000000 00*12"));
  EXPECT_EQ(ask(kA, kAcquire, "00*16"), Answer(0, "00*11 0a 00*4"));
  // The owner may ask again, but the persistent flag does not then make a plain acquisition
  // persistent.
  EXPECT_EQ(ask(kA, kAcquire, "00000001 00*12"), Answer(0, "00000001 00*7 0a 00*4"));
  EXPECT_FALSE(device_->isPersistentlyAcquired());

  EXPECT_EQ(ask(kB, kAcquire, "80000000 00*12"), Answer(4, "80000000 00*7 0a 00*4"));
  EXPECT_EQ(ask(kA, kAcquire, "80000000 00*12"), Answer(0, "80000000 ff*8 00*4"));
  EXPECT_EQ(ask(kB, kAvailable), Answer(0, "00000000 ff*8 00*8"));
  EXPECT_THAT(log_.lines(), ElementsAre("Entity 0x00000000000000e1 acquired by 0x000000000000000a",
                                        "Entity acquired by 0x000000000000000a @ 02:00:01:00:00:0a",
                                        "Entity releasing acquisition by 0x000000000000000a @ 02:00:01:00:00:0a"));
}

// B's attempt makes the entity probe A before it decides. The round in which A keeps the entity
// must come first, as A has to own it when the second begins.
TEST_F(Controllers, AnOwnerThatAnswersKeepsTheEntityUnlessItHasLetGo) {
  ask(kA, kAcquire, "00*16");
  for (const bool letsGo : {false, true}) {
    send(kB, kAcquire, "00*16");
    const auto probes = sent();
    ASSERT_THAT(probes, ElementsAre(kProbeOfA));
    if (letsGo) {
      EXPECT_EQ(ask(kA, kAcquire, "80000000 00*12").status, 0);
    }

    // The entity was the controller of the probe and A its target, so in the response A's ID fills
    // the target field and the entity's ID opens the body.
    Bytes response(12);
    ByteWriter(response).u64(kEntityID).u16(probes[0].sequenceID).u16(0x03);
    sendFrame(kA, 0xFB, 1, 0, kA, response);
    clock_.advance(1s);
    const Answer answer = letsGo ? Answer(0, "00*11 0b 00*4") : Answer(4, "00*11 0a 00*4");
    EXPECT_THAT(sent(), ElementsAre(Sent{kB, kAcquire, answer})) << letsGo;
  }
  EXPECT_THAT(log_.lines(), testing::Contains("Entity acquired by 0x000000000000000b @ 02:00:01:00:00:0b"));
}

TEST_F(Controllers, ASilentOwnerLosesTheEntity) {
  ask(kC, kRegister);
  device_->localAcquireEntityWithControllerEntityID(kA, AVBMACAddress::fromInteger(0x02000100000A));
  EXPECT_FALSE(device_->localAcquireEntityWithControllerEntityID(kC, std::nullopt));

  send(kB, kAcquire, "00000001 00*12");
  const Sent waiting{kB, kAcquire, {9, "00000001 00*12"}};
  clock_.advance(120ms);
  EXPECT_THAT(sent(), ElementsAre(kProbeOfA, waiting));
  clock_.advance(1s);
  // With the first 120 ms this makes two unanswered probes and four interim answers before B gets
  // the entity. The interim ones echo the command; the final one names B.
  EXPECT_THAT(sent(),
              ElementsAre(waiting, kProbeOfA, waiting, waiting, Sent{kB, kAcquire, {0, "00000001 00*7 0b 00*4"}}));
  EXPECT_EQ(log_.count("Entity persistently acquired by 0x000000000000000b @ 02:00:01:00:00:0b after old unavailable"),
            1);

  // A persistent owner is not probed.
  EXPECT_EQ(ask(kA, kAcquire, "00*16"), Answer(4, "00*11 0b 00*4"));
}

// The first request wins once the probing of A ends. C is then refused with B named, and B's
// second request succeeds because B owns the entity by then.
TEST_F(Controllers, OfTwoContendersOneWins) {
  ask(kA, kAcquire, "00*16");
  for (const auto contender : {kB, kC, kB}) {
    send(contender, kAcquire, "00*16");
    clock_.advance(10ms);
  }
  clock_.advance(1s);
  const Sent won{kB, kAcquire, {0, "00*11 0b 00*4"}};
  EXPECT_THAT(finalAnswers(), ElementsAre(won, Sent{kC, kAcquire, {4, "00*11 0b 00*4"}}, won));
}

// A's release calls the observer, which blocks until the probe is over and then unpublishes the
// entity from inside the callback. Both have to come to an end.
TEST_F(Controllers, TheEntityMayDepartOnItsReleaseWhileAProbeEnds) {
  ask(kA, kAcquire, "00*16");
  send(kB, kAcquire, "00*16");
  const auto observation = device_->observe(&AVBVirtualEntity::isAcquired, [this](bool acquired) {
    if (acquired) return;
    Clock::sleepFor(600ms);  // Until the probe has timed out.
    device_->unpublishEntity();
  });
  send(kA, kAcquire, "80000000 00*12");
  clock_.advance(1s);
  EXPECT_FALSE(device_->isPublished());
}

// There is nowhere to send a probe, so B gets 7 at once, not 4. ask() would fail if a probe or an
// interim answer came as well.
TEST_F(Controllers, AnOwnerWithoutAnAddressIsNotProbed) {
  device_->localAcquireEntityWithControllerEntityID(kA, std::nullopt);
  EXPECT_EQ(ask(kB, kAcquire, "00*16"), Answer(7, "00*11 0a 00*4"));
}

TEST_F(Controllers, AnOwnerWithoutAnAddressIsNotNotifiedOnTheWire) {
  device_->localAcquireEntityWithControllerEntityID(kA, std::nullopt);
  ask(kB, kRegister);
  device_->notifySetObjectOfType(DescriptorType::Entity, 0, 0, "New", 0);
  clock_.settle();
  EXPECT_THAT(sent(), ElementsAre(Sent{kB, 0x8010, {0, "0000 0000 0000 0000 4e6577 00*61"}}));
}

// The 256 contenders, 0x100 to 0x1ff, ask without the clock being advanced: 64 cause a probe and
// 192 are refused at once.
TEST_F(Controllers, ProbesAreBoundedButEveryContenderIsAnswered) {
  ask(kA, kAcquire, "00*16");
  for (std::uint64_t contender = 0x100; contender < 0x200; ++contender) send(contender, kAcquire, "00*16");
  auto answers = sent();
  EXPECT_EQ(std::ranges::count(answers, kProbeOfA), 64);
  // Beyond the probes that fit, the owner counts as having answered: at once, naming it.
  EXPECT_EQ(std::ranges::count(answers, Answer(4, "00*11 0a 00*4"), &Sent::answer), 192);
  // sent() has emptied the tap, so this first batch is filtered in place and kept, to be joined by
  // the answers that follow the probes.
  std::erase_if(answers, [](const Sent& message) { return message.answer.status == 9 || message == kProbeOfA; });
  clock_.advance(1s);
  std::ranges::copy(finalAnswers(), std::back_inserter(answers));

  std::map<std::uint64_t, int> perContender;
  std::map<int, int> perStatus;
  for (const Sent& answer : answers) {
    ++perContender[answer.to];
    ++perStatus[answer.answer.status];
  }
  EXPECT_EQ(perContender.size(), 256U);
  EXPECT_TRUE(std::ranges::all_of(perContender | std::views::values, [](int count) { return count == 1; }));
  // One contender wins. The 255 refusals are the 192 given at once and 63 of those that waited.
  EXPECT_THAT(perStatus, ElementsAre(testing::Pair(0, 1), testing::Pair(4, 255)));
}

TEST_F(Controllers, ALockLastsUntilItsHolderUndoesIt) {
  EXPECT_EQ(ask(kA, kLock, "00000001 00*12").status, 7);
  EXPECT_EQ(ask(kA, kLock, "00*12 1234 5678"), Answer(0, "00*11 0a 1234 5678"));
  // Nothing renews the lock in these two minutes, yet A still holds it afterwards.
  clock_.advance(2min);
  EXPECT_EQ(ask(kB, kLock, "00000001 00*12"), Answer(4, "00000001 00*7 0a 00*4"));
  EXPECT_FALSE(device_->allowCommandsFromController(kB));

  // The holder of the lock and the owner may both change the entity, but there is one lock.
  EXPECT_EQ(ask(kB, kAcquire, "00*16").status, 0);
  EXPECT_TRUE(device_->allowCommandsFromController(kA));
  EXPECT_FALSE(device_->allowCommandsFromController(kC));
  // Owning the entity does not override the lock: B gets 3 and the ID of its holder.
  EXPECT_EQ(ask(kB, kLock, "00*16"), Answer(3, "00*11 0a 00*4"));

  EXPECT_EQ(ask(kA, kLock, "00000001 00*12"), Answer(0, "00000001 ff*8 00*4"));
  EXPECT_FALSE(device_->allowCommandsFromController(kA));
}

TEST_F(Controllers, AChangeReachesEveryOtherControllerOnce) {
  ask(kA, kLock, "00*16");
  ask(kC, kAcquire, "00*16");
  for (const auto controller : {kA, kB, kB, kC}) ask(controller, kRegister);

  // Neither the controller-request bit of a peer nor a failure is passed on.
  const Answer gain(0, "001a 0000 0003");
  // The answer to A keeps the bit 0x4000, while the notifications have 0x8000 in its place, so
  // 0x4018 becomes 0x8018. B registered twice but is told once.
  send(kA, 0x4018, "001a 0000 0003");
  const auto first = sent();
  ASSERT_THAT(first, ElementsAre(Sent{kA, 0x4018, gain}, Sent{kC, 0x8018, gain}, Sent{kB, 0x8018, gain}));
  EXPECT_EQ(first[1].sequenceID, first[2].sequenceID);
  EXPECT_EQ(ask(kA, 0x14, "0002 0000 00000001").status, 7);

  // A handler of the subclass's own follows the same rule.
  EXPECT_EQ(ask(kB, 0x25).status, 0);
  send(kC, 0x2A, "00*4");
  const auto second = sent();
  ASSERT_THAT(second, ElementsAre(Sent{kC, 0x2A, {0, "00*4"}}, Sent{kA, 0x802A, {0, "00*4"}}));
  // A step of one shows that neither the refused command nor B's deregistration used up a
  // notification number.
  EXPECT_EQ(second[1].sequenceID, first[1].sequenceID + 1);
}

TEST_F(Controllers, RegistrationsAreBoundedHoweverManyStationsAsk) {
  // Sixteen controllers at each of 64 addresses, as a station that invents source addresses could pose.
  std::map<int, int> answers;
  for (std::uint64_t station = 0x100; station < 0x140; ++station) {
    // The shift gives each station 16 IDs of its own, 0x1000 to 0x100f for station 0x100, so none
    // of the 1024 occurs twice.
    for (std::uint64_t controller = station << 4; controller < (station + 1) << 4; ++controller) {
      ++answers[askAt(station, controller, kRegister)];
    }
  }
  EXPECT_THAT(answers, ElementsAre(testing::Pair(0, 64), testing::Pair(8, 960)));
  EXPECT_EQ(ask(kB, kRegister).status, 8);
  EXPECT_EQ(askAt(0x100, 0x1000, kRegister), 0);  // Already there.

  // So a change goes out to no more controllers than that, each once.
  device_->notifySetObjectOfType(DescriptorType::Entity, 0, 0, "New", 0);
  clock_.settle();
  std::multiset<std::uint64_t> told;
  // Read raw because sent() expects the address of a controller to follow from its ID, which is
  // not so here. The controller ID is at 26, after 14 bytes of Ethernet header and 12 of control
  // header.
  for (const Bytes& frame : tap_->take()) {
    ByteReader reader(frame);
    reader.seek(26);
    if (frame[14] == 0xFB && frame[15] == 1) told.insert(reader.u64());
  }
  EXPECT_EQ(told.size(), 64U);
  EXPECT_EQ(std::set(told.begin(), told.end()).size(), 64U);
}

// The limit of 16 goes by source address, not by controller ID, and is below the 64 of the whole
// entity, so B still finds room.
TEST_F(Controllers, OneStationCannotTakeEveryRegistration) {
  // The station of C, posing as ever new controllers.
  const auto askAtC = [this](std::uint64_t controller, std::uint16_t commandType) {
    return askAt(kC, controller, commandType);
  };
  std::map<int, int> answers;
  for (std::uint64_t controller = 0x1000; controller < 0x1000 + 1100; ++controller) {
    ++answers[askAtC(controller, kRegister)];
  }
  EXPECT_THAT(answers, ElementsAre(testing::Pair(0, 16), testing::Pair(8, 1084)));

  // Others still may; the station's own may register again, and take a place that one of them gives up.
  EXPECT_EQ(ask(kB, kRegister).status, 0);
  EXPECT_EQ(askAtC(0x1000, kRegister), 0);
  EXPECT_EQ(ask(kC, kRegister).status, 8);
  EXPECT_EQ(askAtC(0x1001, 0x25), 0);
  EXPECT_EQ(ask(kC, kRegister).status, 0);
}

// Requests add 0xC000 to the command type, the notification only 0x8000. On the wire 48000 is
// 0xbb80, and the rate of 1 and 30 is 1 << 29 | 30, or 0x2000001e. Configuration 2 and name index
// 3 change places there, and the 70 letters are cut to 64.
TEST_F(Controllers, TheDeviceRequestsAndNotifies) {
  ask(kB, kRegister);
  device_->requestChangeConfigurationTo(1);
  device_->requestSetClockDomain(3, 2);
  device_->requestSetAudioUnit(1, AVB17221AEMSamplingRate(48000));
  device_->requestSetVideoCluster(2, AVB17221AEMSamplingRate(1, 30));
  device_->requestSetObjectOfType(DescriptorType::StreamInput, 1, 2, "Out", 3);
  device_->notifySetObjectOfType(DescriptorType::Entity, 0, 0, std::string(70, 'a'), 1);
  clock_.settle();
  EXPECT_THAT(sent(),
              ElementsAre(Sent{kB, 0xC006, {0, "0000 0001"}}, Sent{kB, 0xC016, {0, "0024 0003 0002 0000"}},
                          Sent{kB, 0xC014, {0, "0002 0001 0000bb80"}}, Sent{kB, 0xC014, {0, "0015 0002 2000001e"}},
                          Sent{kB, 0xC010, {0, "0005 0001 0003 0002 4f7574 00*61"}},
                          Sent{kB, 0x8010, {0, "0000 0000 0001 0000 61*64"}}));

  // Once there is an owner, requests are for it alone.
  device_->localAcquireEntityWithControllerEntityID(kA, AVBMACAddress::fromInteger(0x02000100000A));
  AVB17221AEMControl control;
  control.setDescriptorIndex(3);
  device_->requestChangeConfigurationTo(0);
  device_->notifySetControl(control, hex("0102"));
  clock_.settle();
  const Answer value(0, "001a 0003 0102");
  // A has not registered, but as the owner it is notified too, ahead of B.
  EXPECT_THAT(sent(), ElementsAre(Sent{kA, 0xC006, {0, "00*4"}}, Sent{kA, 0x8018, value}, Sent{kB, 0x8018, value}));
}

}  // namespace
}  // namespace kelvane::test

/*
 * Drives entity discovery over an in-memory network, where a tap plays the other stations by
 * sending ADP frames and capturing what the driver sends. The reporter turns each call of the
 * delegate into a short string in `events` and keeps the entity it concerned in `record`. Most
 * tests prime the discovery first, then send a frame or change a local entity, and compare the
 * output of `reports` and `sent`, which settle the clock and empty what they return. Time moves
 * only through the manual clock, so lifetimes and intervals can be checked to the millisecond.
 */
#include "kelvane/protocol/entity_discovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/interface/hardware_interface.h"
#include "kelvane/platform/in_memory_network.h"
#include "tests/support/discovery_reporter.h"
#include "tests/support/events.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using test::hex;
using test::sampleLocalEntity;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Entries = Plist::Dictionary;

constexpr std::string_view kADPService = "KSAVB17221EntityDiscovery";

// An ADP frame with the fields of `sampleLocalEntity`.
struct ADPFrame {
  // The last word holds the lifetime in its upper five bits, in units of two seconds, and the data
  // length below. 0x4038 is 8 << 11 | 0x38, so 16 s and 56 bytes.
  const char* header = "fa00 4038";  // ENTITY_AVAILABLE for 16 s.
  std::uint64_t entityID = 0xA1;
  std::uint32_t availableIndex = 0;
  std::uint64_t source = 0x0200000000EE;

  // The 56 bytes of data are counted from after the entity ID. Changing a field's width here would
  // make the length in `header` wrong.
  Bytes bytes() const {
    return hex(formatted("91e0f0010000 %012" PRIx64 " 22f0 %s %016" PRIx64
                         " 1112131415161718 0000c588 0002 4001 0003 4801 00000001 %08x"
                         " 2122232425262728 04 000000 0005 0006 3132333435363738 00000000",
                         source, header, entityID, availableIndex));
  }
};

// The message type is 1 and the lifetime 0, while the length stays at 56.
constexpr const char* kDeparting = "fa01 0038";

// An entity ID of 0 asks every entity to answer.
Bytes discoverFrame(std::uint64_t entityID, std::uint64_t source = 0x0200000000EE) {
  return hex(formatted("91e0f0010000 %012" PRIx64 " 22f0 fa02 0038 %016" PRIx64 " 00*56", source, entityID));
}

class EntityDiscoveryTest : public testing::Test {
 protected:
  static constexpr std::uint64_t kOwnAddress = 0x020000000001;

  // The discovery is opened but not primed, so no entity is reported until a test calls `prime`.
  EntityDiscoveryTest() {
    network.addInterface({.name = "mem0", .macAddress = kOwnAddress});
    discovery = (interface = AVBEthernetInterface::create("mem0"))->entityDiscovery();
    discovery->setDiscoveryDelegate(reporter);
  }

  // The reporter's callback writes to members of this fixture. The delegate is taken away first,
  // and settling then lets a report already under way finish while those members still exist.
  ~EntityDiscoveryTest() override {
    discovery->setDiscoveryDelegate({});
    clock.settle();
  }

  std::vector<std::string> reports() {
    clock.settle();
    return events.take();
  }

  std::vector<Bytes> sent() {
    clock.settle();
    return tap->take();
  }

  // Also throws away the frames sent so far, among them the discover that goes out on opening, so
  // that a test sees only its own.
  void prime() {
    discovery->primeIterators();
    sent();
  }

  std::vector<std::string> reportsAfter(const ADPFrame& frame) {
    tap->send(frame.bytes());
    return reports();
  }

  ServiceHandle service() { return discovery->connection().service(); }

  // Publishes an entity service directly below the discovery's own, without a frame. A test can
  // thus give it properties that no advertisement would produce, or leave some out.
  ServiceHandle publishRemote(Plist properties) {
    return faults.publish({"KSAVB17221RemoteEntity", "KSAVB17221Entity"}, std::move(properties), service());
  }

  // Members are destroyed in reverse order, so the clock and the network must stay above the
  // interface and the discovery that run on them.
  ManualClock clock;
  InMemoryNetwork network;
  DriverFaults faults;
  const std::unique_ptr<InMemoryNetwork::Tap> tap = network.addTap();
  test::Events events;
  std::shared_ptr<AVB17221Entity> record;  // That of the last report.
  const std::shared_ptr<test::DiscoveryReporter> reporter =
      std::make_shared<test::DiscoveryReporter>([this](const std::string& report, const auto& reported) {
        record = reported;
        events.add(report);
      });
  std::shared_ptr<AVBInterface> interface;
  std::shared_ptr<AVB17221EntityDiscovery> discovery;
};

TEST_F(EntityDiscoveryTest, AsksForEntitiesOnOpeningAndOnRequest) {
  EXPECT_TRUE(discovery->discoverEntity(0xB2));
  EXPECT_TRUE(discovery->discoverEntities());
  // The first frame comes from the opening and the other two from the requests, in their order.
  EXPECT_THAT(sent(), ElementsAre(discoverFrame(0, kOwnAddress), discoverFrame(0xB2, kOwnAddress),
                                  discoverFrame(0, kOwnAddress)));
}

TEST_F(EntityDiscoveryTest, AdvertisesUntilTheEntityIsRemoved) {
  prime();
  ASSERT_TRUE(discovery->addLocalEntity(*sampleLocalEntity(0xA1)));
  EXPECT_THAT(sent(), ElementsAre(ADPFrame{.source = kOwnAddress}.bytes()));
  EXPECT_THAT(reports(), ElementsAre("add local a1"));
  EXPECT_TRUE(record->isLocalEntity());
  EXPECT_THAT(record->macAddresses(), ElementsAre(AVBMACAddress::fromInteger(kOwnAddress)));

  // An entity with a lifetime of 16 s is advertised again after 4 s, with the available index
  // raised by one. That index is bit 0x400 in the mask of changes.
  clock.advance(4s - 1ms);
  EXPECT_THAT(sent(), IsEmpty());
  clock.advance(1ms);
  EXPECT_THAT(sent(), ElementsAre(ADPFrame{.availableIndex = 1, .source = kOwnAddress}.bytes()));
  EXPECT_THAT(reports(), ElementsAre("update local a1 0x400"));

  // One departure goes out, with the index back at 0, and the following 60 s show that the
  // repetition has stopped.
  ASSERT_TRUE(discovery->removeLocalEntity(0xA1));
  clock.advance(60s);
  EXPECT_THAT(sent(), ElementsAre(ADPFrame{.header = kDeparting, .source = kOwnAddress}.bytes()));
  EXPECT_THAT(reports(), ElementsAre("remove local a1"));
}

TEST_F(EntityDiscoveryTest, RoundsTheLifetimeToWhatTheWireCanCarry) {
  // The wire counts in steps of two seconds, in five bits. 0 becomes 1 step (0x0838), 5 is rounded
  // up to 3 steps or 6 s (0x1838), and 255 is held at 31 steps or 62 s (0xf838).
  const std::pair<std::uint8_t, const char*> kCases[] = {{0, "fa00 0838"}, {5, "fa00 1838"}, {255, "fa00 f838"}};
  for (const auto& [seconds, header] : kCases) {
    prime();
    // Entities of earlier rounds stay added, so each round needs an ID of its own. The clock does
    // not advance, so none of them is advertised again in between.
    const auto entity = sampleLocalEntity(0x100 + seconds);
    entity->setTimeToLive(seconds);
    ASSERT_TRUE(discovery->addLocalEntity(*entity));
    EXPECT_THAT(sent(), ElementsAre(ADPFrame{header, entity->entityID(), 0, kOwnAddress}.bytes()));
  }
}

TEST_F(EntityDiscoveryTest, AnswersDiscoversButNotEachOfAFlood) {
  ASSERT_TRUE(discovery->addLocalEntity(*sampleLocalEntity(0xA1)));
  ASSERT_TRUE(discovery->addLocalEntity(*sampleLocalEntity(0xA2)));
  // The test ends three seconds after the start, before the regular advertisement at four, so the
  // frames counted below are answers.
  clock.advance(1s);
  sent();

  tap->send(discoverFrame(0xA2));
  tap->send(discoverFrame(0xA3));
  // Only the entity asked for answers, and nobody answers for 0xA3.
  EXPECT_THAT(sent(), ElementsAre(ADPFrame{.entityID = 0xA2, .availableIndex = 1, .source = kOwnAddress}.bytes()));

  clock.advance(1s);
  for (int i = 0; i < 100; ++i) tap->send(discoverFrame(0));
  // A hundred requests bring one answer from each of the two entities.
  EXPECT_THAT(sent(), SizeIs(2));
  clock.advance(1s);
  EXPECT_THAT(sent(), SizeIs(2)) << "one more answer each, for those who asked later";
}

TEST_F(EntityDiscoveryTest, RefusesBadRequestsWithTheDriversCode) {
  ASSERT_TRUE(discovery->addLocalEntity(*sampleLocalEntity(0xA1)));
  // The first ID is already taken, and 0 and all ones are not accepted as IDs.
  for (const std::uint64_t entityID : {0xA1UL, 0UL, ~0UL}) {
    EXPECT_EQ(discovery->addLocalEntity(*sampleLocalEntity(entityID)), failure(KSReturn::BadArgument));
  }
  EXPECT_EQ(discovery->removeLocalEntity(0xA2), failure(KSReturn::NotFound));
  EXPECT_EQ(discovery->changeEntityWithGUID(0xA2, 1), failure(KSReturn::NotFound));
  EXPECT_EQ(discovery->changeAssociationIDOfEntity(0xA2, 1, 0), failure(KSReturn::NotFound));
  // The calls carry no inputs, which each of the four selectors refuses.
  for (const int selector : {0, 1, 2, 3}) EXPECT_EQ(discovery->connection().call(selector), KSReturn::BadArgument);
}

TEST_F(EntityDiscoveryTest, PassesALocalEntityAsFourteenScalars) {
  std::vector<std::uint64_t> seen;
  // The interceptor answers each call in the driver's place, so the entity is not added and the
  // later discover fails as well.
  faults.intercept([&](const ServiceHandle&, std::uint32_t selector, Scalars inputs) {
    if (selector == 1) seen.assign(inputs.begin(), inputs.end());
    return KSReturn::NoMemory;
  });
  EXPECT_EQ(discovery->addLocalEntity(*sampleLocalEntity(0xA1)), failure(KSReturn::NoMemory));
  EXPECT_FALSE(discovery->discoverEntities());
  // The interceptor refers to the local `seen` and must be gone before the test returns, because
  // the fixture still uses the driver while it is torn down.
  faults.intercept({});
  // The order is not that of the frame: the lifetime comes first, and the association ID stands
  // before the two indexes instead of at the end.
  EXPECT_THAT(seen, ElementsAre(16, 0xA1, 0x1112131415161718, 0xC588, 2, 0x4001, 3, 0x4801, 1, 0x2122232425262728, 4,
                                0x3132333435363738, 5, 6));
}

TEST_F(EntityDiscoveryTest, ANewGrandmasterOrAssociationIDReachesOtherInterfacesAtOnce) {
  network.addInterface({.name = "mem1"});
  auto other = AVBEthernetInterface::create("mem1");
  prime();
  ASSERT_TRUE(other->entityDiscovery()->addLocalEntity(*sampleLocalEntity(0xA1)));
  EXPECT_THAT(reports(), ElementsAre("add remote a1"));

  ASSERT_TRUE(other->entityDiscovery()->changeEntityWithEntityID(0xA1, 0x77));
  // 0xc00 is 0x800 for the grandmaster and 0x400 for the available index, which rises because the
  // change is advertised at once.
  EXPECT_THAT(reports(), ElementsAre("update remote a1 0xc00"));
  EXPECT_EQ(record->gPTPGrandmasterID(), 0x77);

  // The second round sets the same values again and must not cause another report.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(other->entityDiscovery()->changeAssociationIDOfEntity(0xA1, 0x99, 0xC5C8));
  }
  // 0x8410 is 0x8000 for the association ID, 0x400 for the index and 0x10 for the capabilities.
  // These go from 0xC588 to 0xC5C8, and the added bit 0x40 marks the association ID as valid.
  EXPECT_THAT(reports(), ElementsAre("update remote a1 0x8410"));
  EXPECT_EQ(std::pair(record->associationID(), record->isAssociationIDValid()), std::pair(0x99UL, true));

  // Letting go of the other interface ends its entity with a departure, so the removal is reported
  // without waiting for the lifetime.
  other.reset();
  EXPECT_THAT(reports(), ElementsAre("remove remote a1"));
}

TEST_F(EntityDiscoveryTest, FollowsARemoteEntityUntilItFallsSilent) {
  prime();
  EXPECT_THAT(reportsAfter({.availableIndex = 7}), ElementsAre("add remote a1"));
  EXPECT_FALSE(record->isLocalEntity());
  EXPECT_EQ(record->entityDiscovery(), discovery);
  // The second argument is put before each line. The line of the MAC addresses ends in a space,
  // which an editor must not strip.
  EXPECT_EQ(AVB17221EntityDiscovery::diagnosticDescriptionForService(service(), ">"), R"(>+KSAVB17221EntityDiscovery
>    Interface: mem0
>    Entities:
>        |+KSAVB17221RemoteEntity
>        |    Time To Live: 16
>        |    Entity ID: 0x00000000000000a1
>        |    Entity Model ID: 0x1112131415161718
>        |    Entity Capabilities: 0x0000c588
>        |    Talker Stream Sources: 2
>        |    Talker Capabilities: 0x4001
>        |    Listener Stream Sinks: 3
>        |    Listener Capabilities: 0x4801
>        |    Controller Capabilities: 0x00000001
>        |    Available Index: 7
>        |    gPTP Grandmaster Identity: 0x2122232425262728
>        |    gPTP Domain Number: 4
>        |    Association ID: 0x3132333435363738
>        |    MAC Addresses: 
>        |        02:00:00:00:00:ee
>        |    Identify Control Index: 0x0005
>        |    Interface Index: 0x0006
)");

  // The second frame starts the lifetime anew. The entity goes 16 s after that frame, at 26 s, and
  // not at 16 s.
  clock.advance(10s);
  EXPECT_THAT(reportsAfter({.availableIndex = 0}), ElementsAre("update remote a1 0x400"));
  EXPECT_EQ(record->lastAvailableIndex(), 7) << "which shows the restart";

  clock.advance(16s - 1ms);
  EXPECT_THAT(reports(), IsEmpty());
  clock.advance(1ms);
  EXPECT_THAT(reports(), ElementsAre("remove remote a1"));
}

TEST_F(EntityDiscoveryTest, AnEntityWithTwoPortsStaysUntilBothHaveGone) {
  constexpr std::uint64_t kSecond = 0x0200000000EF;
  prime();
  reportsAfter({.availableIndex = 9});
  // Only 0x1000, the MAC addresses, is reported. The second port's index of 2 does not replace the
  // 9 of the first while both are there.
  EXPECT_THAT(reportsAfter({.availableIndex = 2, .source = kSecond}), ElementsAre("update remote a1 0x1000"));
  EXPECT_THAT(record->macAddresses(), SizeIs(2));

  // A departure from an address that never advertised the entity changes nothing.
  EXPECT_THAT(reportsAfter({.header = kDeparting, .source = 0x020000000BAD}), IsEmpty());
  // 0x1400 adds the index to the MAC addresses, since the port that remains had advertised 2 and
  // not 9.
  EXPECT_THAT(reportsAfter({.header = kDeparting}), ElementsAre("update remote a1 0x1400"));
  EXPECT_THAT(record->macAddresses(), ElementsAre(AVBMACAddress::fromInteger(kSecond)));
  EXPECT_THAT(reportsAfter({.header = kDeparting, .source = kSecond}), ElementsAre("remove remote a1"));
}

TEST_F(EntityDiscoveryTest, IgnoresFramesThatAreNoAdvertisement) {
  prime();
  // In turn: another version, an unknown message type, a length one too short, one too long, and
  // the subtype of another protocol.
  for (const char* header : {"fa10 4038", "fa03 4038", "fa00 4037", "fa00 4039", "fb00 4038"}) {
    EXPECT_THAT(reportsAfter({.header = header}), IsEmpty()) << header;
  }
  EXPECT_THAT(reportsAfter({.entityID = 0}), IsEmpty());
  EXPECT_THAT(reportsAfter({.entityID = ~0UL}), IsEmpty());
  // The lowest bit of the first byte is set, which makes the source a group address.
  EXPECT_THAT(reportsAfter({.source = 0x030000000001}), IsEmpty());
  // 0x3c declares 60 bytes where the frame has 56, so even the full frame is four short, and each
  // prefix of it must be ignored too.
  Bytes frame = ADPFrame{.header = "fa00 403c"}.bytes();
  for (std::size_t size = 0; size <= frame.size(); ++size) tap->send(ByteView(frame).first(size));
  EXPECT_THAT(reports(), IsEmpty());

  frame.resize(frame.size() + 4);
  tap->send(frame);
  EXPECT_THAT(reports(), ElementsAre("add remote a1")) << "a longer PDU is good once it is whole";
}

TEST_F(EntityDiscoveryTest, AFloodOfNewEntitiesIsBounded) {
  const test::LogCapture log;
  const auto flood = [&](std::uint64_t source) {
    for (std::uint64_t i = 0; i < 2100; ++i) {
      // The source in the upper bits keeps the IDs of the two floods apart.
      tap->send(ADPFrame{.entityID = source << 16 | i, .source = source}.bytes());
      // Settling every hundred frames lets the driver keep up, so that the limit on entities is
      // what stops the flood.
      if (i % 100 == 0) clock.settle();
    }
    return reports().size();
  };
  prime();
  // One station may bring 2048 entities, so the last 52 of its 2100 are dropped.
  EXPECT_EQ(flood(0x020000000101), 2048);
  EXPECT_THAT(reportsAfter({}), ElementsAre("add remote a1")) << "one station cannot shut out the others";
  // The limit for all stations together is 4096. 2048 and the one entity in between leave 2047
  // places for the second flood.
  EXPECT_EQ(flood(0x020000000102), 2047);
  EXPECT_THAT(reportsAfter({.entityID = 0xA2}), IsEmpty());
  // An entity that is already known is still followed while the table is full.
  EXPECT_THAT(reportsAfter({.availableIndex = 1}), ElementsAre("update remote a1 0x400"));
  // The warning is logged once, although many frames were dropped.
  EXPECT_EQ(log.count("Too many entities on mem0"), 1);

  clock.advance(16s);
  // With the lifetimes over, each entity is removed and the table has room again, so 0xA2 is now
  // accepted.
  EXPECT_THAT(reports(), SizeIs(4096));
  EXPECT_THAT(reportsAfter({.entityID = 0xA2}), ElementsAre("add remote a2"));
}

TEST_F(EntityDiscoveryTest, ComingsAndGoingsCannotPileUpBehindASlowClient) {
  const test::LogCapture log;
  prime();
  // Holds up the delegate's queue for one second of the clock, while entities come and go.
  discovery->callbackQueue().async([] { Clock::sleepFor(1s); });
  for (int i = 0; i < 2100; ++i) {
    tap->send(ADPFrame().bytes());
    reportsAfter({.header = kDeparting});
  }
  clock.advance(1s);
  // Of 2100 rounds, 2048 arrivals and as many departures are reported and the rest is dropped.
  // Each arrival that was kept still has its departure.
  EXPECT_THAT(reports(), SizeIs(2 * 2048));
  EXPECT_THAT(reportsAfter({}), ElementsAre("add remote a1"));
}

TEST_F(EntityDiscoveryTest, ReportsNothingUntilPrimedAndThenLocalsFirst) {
  EXPECT_THAT(reportsAfter({}), IsEmpty());
  // 0xA2 comes and goes before priming, so it must not be reported at all.
  reportsAfter({.entityID = 0xA2});
  reportsAfter({.header = kDeparting, .entityID = 0xA2});
  ASSERT_TRUE(discovery->addLocalEntity(*sampleLocalEntity(0xA1)));
  EXPECT_THAT(reports(), IsEmpty());

  // Priming a second time must not repeat the reports. The local entity comes first, although the
  // remote one was there before it.
  prime();
  prime();
  EXPECT_THAT(reports(), ElementsAre("add local a1", "add remote a1"));
}

TEST_F(EntityDiscoveryTest, AnEntityThatIsBackBeforeItsDepartureIsNotLost) {
  prime();
  const ServiceHandle first = publishRemote(Entries{{"EntityID", 0xA1}, {"InterfaceIndex", 1}});
  const ServiceHandle second = publishRemote(Entries{{"EntityID", 0xA1}, {"InterfaceIndex", 2}});
  publishRemote(Entries{{"EntityID", 0xA1}, {"InterfaceIndex", 3}});
  // Three services carry the same entity ID. The first is the arrival, and the others are reported
  // as seen again without replacing the record.
  EXPECT_THAT(reports(), ElementsAre("add remote a1", "again remote a1", "again remote a1"));
  EXPECT_EQ(record->interfaceIndex(), 1);

  // The second service was not the one behind the record, so its end is silent.
  faults.terminate(second);
  EXPECT_THAT(reports(), IsEmpty());
  faults.terminate(first);
  // When the service behind the record ends, the one that is left takes its place, as a removal
  // followed by a new arrival with interface index 3.
  EXPECT_THAT(reports(), ElementsAre("remove remote a1", "add remote a1"));
  EXPECT_EQ(record->interfaceIndex(), 3);
}

TEST_F(EntityDiscoveryTest, SkipsServicesWithoutAnEntityID) {
  const test::LogCapture log;
  prime();
  const ServiceHandle nameless = publishRemote(Entries{});
  faults.terminate(nameless);
  // An ID of 0 is skipped too, but without a line in the log.
  faults.terminate(publishRemote(Entries{{"EntityID", 0}}));
  EXPECT_THAT(reports(), IsEmpty());
  const std::string number = std::to_string(nameless.number());
  EXPECT_THAT(log.lines(), ElementsAre("Could not get EntityID for arrivale of remote service " + number,
                                       "Could not get EntityID for departure of remote service " + number));
}

TEST_F(EntityDiscoveryTest, TheEndOfTheServiceRemovesEveryEntityOnce) {
  prime();
  reportsAfter({});
  // Reports and frames up to this point are discarded, so that what follows comes from the end of
  // the service alone.
  ASSERT_TRUE(discovery->addLocalEntity(*sampleLocalEntity(0xB2)));
  reports();
  sent();
  EXPECT_TRUE(interface->isInterfaceForEntityDiscovery(*discovery));

  network.terminateService("mem0", kADPService);
  // Local entities are removed before remote ones, and only the local one sends a departure.
  EXPECT_THAT(reports(), ElementsAre("remove local b2", "remove remote a1"));
  EXPECT_THAT(sent(), ElementsAre(ADPFrame{kDeparting, 0xB2, 0, kOwnAddress}.bytes()));
  EXPECT_FALSE(interface->isInterfaceForEntityDiscovery(*discovery));
  EXPECT_FALSE(discovery->discoverEntities());
  // The discovery can still be called after its service has gone. The 60 s outlast the entity's
  // lifetime, which must not remove it a second time.
  prime();
  clock.advance(60s);
  EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(EntityDiscoveryTest, AClientMadeByNameTakesOnlyItsOwnEntitiesWithIt) {
  EXPECT_THROW(AVB17221EntityDiscovery::create(""), std::invalid_argument);
  EXPECT_FALSE(AVB17221EntityDiscovery::create("nowhere"));
  EXPECT_FALSE(AVB17221EntityDiscovery::create(std::shared_ptr<AVBInterface>()));
  EXPECT_EQ(discovery->callbackQueue().label(), "varnuco.kelvane.AVBEthernetInterface.mem0.notifications");

  // Unlike the interface's own discovery, one made by name has a queue of its own and no
  // interface.
  auto byName = AVB17221EntityDiscovery::create("mem0");
  EXPECT_EQ(byName->callbackQueue().label(), "varnuco.Kelvane.AVB17221EntityDiscovery.mem0");
  EXPECT_FALSE(byName->interface());
  prime();
  ASSERT_TRUE(discovery->addLocalEntity(*sampleLocalEntity(0xA1)));
  ASSERT_TRUE(byName->addLocalEntity(*sampleLocalEntity(0xA2)));
  // Both clients share one service, so the first sees the entities of both. Ending the second
  // removes only what it had added.
  byName.reset();
  EXPECT_THAT(reports(), ElementsAre("add local a1", "add local a2", "remove local a2"));
}

// Keeps the mask of each change it is told about, in order.
struct Publisher : AVB17221EntityPublisher {
  void didUpdateProperites(std::uint32_t changed) override { masks.push_back(changed); }
  std::vector<std::uint32_t> masks;
};

TEST_F(EntityDiscoveryTest, APublishedRecordFollowsItsServiceEvenAfterARepublication) {
  const Queue queue("publisher");
  const auto publisher = std::make_shared<Publisher>();
  const auto entity = sampleLocalEntity(0xA1);
  entity->setEntityPublisher(publisher);
  EXPECT_FALSE(entity->registerForChangeNotificationsWithNotificationPort(queue)) << "not added yet";

  ASSERT_TRUE(discovery->addLocalEntity(*entity));
  // Registering again replaces the earlier registration, as the masks below show: two
  // advertisements give two entries, not one for each call.
  EXPECT_TRUE(entity->registerForChangeNotificationsWithNotificationPort(Queue("other")));
  EXPECT_TRUE(entity->registerForChangeNotificationsWithNotificationPort(queue));
  EXPECT_TRUE(entity->registerForChangeNotificationsWithNotificationPort(queue));
  clock.advance(8s);
  // Advertisements at 4 s and 8 s raise the index to 1 and 2. The first change also brings the MAC
  // address, hence 0x1000 | 0x400.
  EXPECT_THAT(publisher->masks, ElementsAre(0x1400, 0x400));
  EXPECT_EQ(entity->availableIndex(), 2);

  network.terminateService("mem0", kADPService);
  network.republishServices("mem0");
  clock.settle();
  // The fixture's `discovery` belongs to the service that has ended, so the entity is added
  // through the interface's current one. Its index starts over and is 1 after four seconds.
  ASSERT_TRUE(interface->entityDiscovery()->addLocalEntity(*entity));
  EXPECT_TRUE(entity->registerForChangeNotificationsWithNotificationPort(queue));
  clock.advance(4s);
  EXPECT_EQ(entity->availableIndex(), 1);

  // Without a queue the call ends the registration and returns false. The masks stay at three, two
  // from before the restart and one from after it.
  EXPECT_FALSE(entity->registerForChangeNotificationsWithNotificationPort(std::nullopt));
  clock.advance(4s);
  EXPECT_THAT(publisher->masks, SizeIs(3));

  // A record that is not a local entity cannot be registered.
  entity->setLocalEntity(false);
  EXPECT_FALSE(entity->registerForChangeNotificationsWithNotificationPort(queue));
}

TEST_F(EntityDiscoveryTest, EachPropertyHasItsBitInTheMask) {
  // The rows build on each other, since they change one and the same entity. 0x10004 cut to 16
  // bits is 4, the value set just before, so the mask is 0. An empty value also gives 0 and leaves
  // the domain at 14.
  const struct {
    const char* key;
    Plist value;
    const char* mask;
  } kCases[] = {
      {"TimeToLive", 1, "0x1"},
      {"EntityModelID", 2, "0xc"},
      {"EntityCapabilities", 3, "0x10"},
      {"TalkerStreamSources", 4, "0x20"},
      {"TalkerStreamSources", 0x10004, "0"},  // Cut to the field's width first.
      {"TalkerCapabilities", 5, "0x40"},
      {"ListenerStreamSinks", 6, "0x80"},
      {"ListenerCapabilities", 7, "0x100"},
      {"ControllerCapabilities", 8, "0x200"},
      {"AnnounceIndex", 9, "0x400"},
      {"ASGrandmasterID", 10, "0x800"},
      {"MACAddresses", Plist::Array{hex("0102030405"), hex("010203040506")}, "0x1000"},
      {"AssociationID", 11, "0x8000"},
      {"IdentifyControlIndex", 12, "0x20000"},
      {"InterfaceIndex", 13, "0x40000"},
      {"gPTPDomainNumber", 14, "0x80000"},
      {"gPTPDomainNumber", Plist(), "0"},
  };
  prime();
  const ServiceHandle entity = publishRemote(Entries{{"EntityID", 0xA1}});
  reports();
  for (const auto& [key, value, mask] : kCases) {
    faults.setProperty(entity, key, value);
    // An update is reported even when the mask is 0.
    EXPECT_THAT(reports(), ElementsAre(std::string("update remote a1 ") + mask)) << key;
  }

  EXPECT_THAT(
      record->description(),
      testing::EndsWith(
          ") entityID:0x00000000000000a1 entityModelID:0x0000000000000002 entityCapabilities:0x00000003 "
          "talkerStreamSources:0x0004 talkerCapabilities:0x0005 listenerStreamSinks:0x0006 listenerCapabilities:0x0007 "
          "controllerCapabilities:0x00000008 availableIndex:0x00000009 gPTPGrandmasterID:0x000000000000000a ttl:1>"));
  EXPECT_EQ(std::tuple(record->associationID(), record->identifyControlIndex(), record->interfaceIndex(),
                       record->gPTPDomainNumber()),
            std::tuple(11, 12, 13, 14));
  // The entry of five bytes keeps its place in the list as an empty address.
  EXPECT_THAT(record->macAddresses(), ElementsAre(AVBMACAddress(), AVBMACAddress::fromInteger(0x010203040506)));
  // The index was set under the name `AnnounceIndex`, which the record accepts but the diagnostic
  // text does not look up.
  EXPECT_THAT(AVB17221Entity::diagnosticDescriptionForService(entity, ""),
              testing::AllOf(testing::HasSubstr("    Available Index: Could not read property\n"),
                             testing::HasSubstr("\n        Value is incorrect length\n        01:02:03:04:05:06\n")));
}

TEST_F(EntityDiscoveryTest, OfTwoNamesForAPropertyTheLaterReadWins) {
  const auto entity = AVB17221Entity::entityWithService(
      publishRemote(
          Entries{{"AvailableIndex", 7}, {"AnnounceIndex", 5}, {"ASGrandmasterID", 1}, {"gPTPGrandmasterID", 2}}),
      std::nullopt);
  // 7 was stored first and then replaced by 5, so it is left behind as the last index.
  EXPECT_EQ(entity->availableIndex(), 5);
  EXPECT_EQ(entity->lastAvailableIndex(), 7);
  EXPECT_EQ(entity->asGrandmasterID(), 2);
}

// The vendor ID is the upper 32 bits of the entity model ID and the model ID the lower 32. Setting
// one half must leave the other as it is.
TEST(EntityRecordTest, TheHalvesOfTheModelIDAreViewsThatCanBeObserved) {
  AVB17221Entity entity;
  std::vector<std::uint32_t> vendors;
  const auto observation = entity.observe(&AVB17221Entity::vendorID, [&](std::uint32_t id) { vendors.push_back(id); });
  entity.setEntityModelID(0x1011121314151617);
  entity.setModelID(0xAABBCCDD);
  EXPECT_FALSE(entity.isDynamicEntityModelID());
  entity.setVendorID(0x01020304);
  EXPECT_EQ(entity.entityModelID(), 0x01020304AABBCCDD);
  // Between the two checks only the vendor half has changed, so it decides the answer.
  EXPECT_TRUE(entity.isDynamicEntityModelID());
  // Setting the whole ID notifies the observer of the vendor half, while setting the model half
  // does not.
  EXPECT_THAT(vendors, ElementsAre(0x10111213, 0x01020304));
}

}  // namespace
}  // namespace kelvane

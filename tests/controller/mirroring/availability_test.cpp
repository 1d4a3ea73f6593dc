// Which entities the built-in controller lists, and on which interface.

#include "kelvane/controller/built_in_controller.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/virtual/virtual_entity.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// The two identities differ only in their topmost bit, so a comparison that lost the high half of
// the value would take them for equal and the tests would notice.
constexpr std::uint64_t kOurs = 0x0011'22FF'FE00'0001;
constexpr std::uint64_t kTheirs = 0x8011'22FF'FE00'0001;

constexpr std::uint32_t kAEM = 0x0000'0008;
constexpr std::uint32_t kLegacyAVC = 0x0000'0010;
constexpr std::uint32_t kIgnore = 0x0001'0000;
constexpr std::uint32_t kNotReady = 0x0002'0000;

// The defaults keep all the rules. A test switches off single fields with designated initialisers,
// which C++ accepts only in the order of declaration used here.
struct Policy {
  bool activates = true;
  bool respectsIgnore = true;
  bool requiresGPTP = true;
  bool supportsAny = true;
};

// Notes "+mem0" when it is activated on that interface, and "-mem0" when it is deactivated.
class NotingEntity : public AVBBuiltInAVDECCEntity {
 public:
  NotingEntity(Key key, const std::shared_ptr<AVB17221Entity>& record, const std::shared_ptr<AVBInterface>& interface,
               Events& events, bool activates)
      : AVBBuiltInAVDECCEntity(key, record, interface), events_(events), activates_(activates) {}

  bool activateEntity() override { return note("+", activates_); }
  bool deactivateEntity() override { return note("-", false); }

 private:
  // Needs an active interface at the time of the call, also on deactivation. The result is true
  // even when `activated` is false, so an entity can report success and still not count as
  // activated.
  bool note(const char* sign, bool activated) {
    events_.add(sign + activeInterface()->interfaceName());
    setActivated(activated);
    return true;
  }

  Events& events_;
  const bool activates_;
};

class NotingController : public AVBBuiltInAVDECCController {
 public:
  NotingController(Key key, Events& events, Policy policy)
      : AVBBuiltInAVDECCController(key), events_(events), policy_(policy) {}

 private:
  AVBAVDECCEntity::Factory entityClass() const override {
    // The factory captures the controller and passes on a reference to the fixture's events, so it
    // must not be called once the controller is gone.
    return [this](const auto& record, const auto& interface) {
      return AVBBuiltInAVDECCEntity::create<NotingEntity>(record, interface, events_, policy_.activates);
    };
  }
  bool respectGeneralControllerIgnoreForEntity(const BuiltInHandle&) const override { return policy_.respectsIgnore; }
  bool chronelRequired() const override { return policy_.requiresGPTP; }
  // Marks the moment at which the overrides are asked for. The tests expect it before the first
  // "+mem0" and not again when the same entity is listed anew.
  void overridesForEntity(const BuiltInHandle&) override { events_.add("read"); }
  // Can only narrow the verdict of the base class: with `supportsAny` set, the ordinary checks
  // still decide.
  bool entityIsSupported(const BuiltInHandle& entity) const override {
    return policy_.supportsAny && AVBBuiltInAVDECCController::entityIsSupported(entity);
  }

  Events& events_;
  const Policy policy_;
};

class AvailabilityTest : public ControllerTest {
 protected:
  AvailabilityTest() {
    domain_.setGrandmasterIdentity(kOurs);
    setCapable("mem0", true);
    advertise(kOurs);
  }

  // Starts the controller, and returns what it does at once.
  std::vector<std::string> begin(Policy policy = {}) {
    // Both pointers share one controller. `builtIn_` keeps the concrete type, which `listed` and
    // the observers need, so `begin` has to run before them.
    controller_ = builtIn_ = AVBBuiltInAVDECCController::create<NotingController>(events_, policy);
    controller_->startInterfaceMatching();
    return settledEvents();
  }

  void setCapable(const char* name, bool capable) { domain_.setPortState(name, {.asCapable = capable}); }

  void addInterface(const char* name, bool capable) {
    setCapable(name, capable);
    network_.addInterface({.name = name});
    clock_.settle();
  }

  void advertise(std::uint64_t grandmaster, std::uint32_t capabilities = kAEM) {
    peer_.advertise([=](driver::Advertisement& advertisement) {
      advertisement.gPTPGrandmasterID = grandmaster;
      advertisement.entityCapabilities = capabilities;
    });
    clock_.settle();
  }

  // Taking the events also empties the list, so each call returns only what has happened since the
  // previous one.
  std::vector<std::string> eventsAfter(Duration duration) {
    clock_.advance(duration);
    return events_.take();
  }

  std::size_t listed() const { return builtIn_->availableEntities().size(); }

  // The domain belongs to the shared manager and not to the fixture, which is why the constructor
  // sets the grandmaster and the state of "mem0" before a test runs.
  CNgPTPDomain& domain_ = CNgPTPManager::sharedgPTPManager().systemDomain();
  std::shared_ptr<AVBBuiltInAVDECCController> builtIn_;
};

TEST_F(AvailabilityTest, FollowsBothGrandmastersAfterTwoSeconds) {
  EXPECT_THAT(begin(), ElementsAre("read", "+mem0"));
  Events announcements;
  const auto observation = builtIn_->observeAvailableEntities([&](const auto& entities) {
    announcements.add(formatted("%zu on %s", entities.size(), Queue::main().isCurrent() ? "main" : "another queue"));
  });

  advertise(kTheirs);
  // Together with the next line this pins the delay to exactly 2000 ms: nothing after 1999 ms, the
  // deactivation one millisecond later.
  EXPECT_THAT(eventsAfter(1999ms), IsEmpty());
  EXPECT_THAT(eventsAfter(1ms), ElementsAre("-mem0"));
  EXPECT_EQ(listed(), 0U);

  domain_.setGrandmasterIdentity(kTheirs);
  EXPECT_THAT(eventsAfter(2s), ElementsAre("+mem0"));
  domain_.setGrandmasterIdentity(kOurs);
  EXPECT_THAT(eventsAfter(2s), ElementsAre("-mem0"));
  EXPECT_THAT(announcements.take(), ElementsAre("0 on main", "1 on main", "0 on main"));
}

// The mismatch lasts one second of the two allowed. The five seconds that follow would show a
// deactivation left over from the first change.
TEST_F(AvailabilityTest, AGrandmasterThatComesBackInTimeChangesNothing) {
  begin();
  advertise(kTheirs);
  clock_.advance(1s);
  advertise(kOurs);
  EXPECT_THAT(eventsAfter(5s), IsEmpty());
}

TEST_F(AvailabilityTest, FollowsCapabilitiesAtOnce) {
  advertise(kOurs, kAEM | kIgnore);
  EXPECT_THAT(begin(), IsEmpty());
  advertise(kOurs);
  EXPECT_THAT(events_.take(), ElementsAre("read", "+mem0"));
  // The clock is not advanced here, so no grace period applies. Both advertisements fall between
  // two takes, hence the pair of events, and "read" is missing because the entity is already
  // known.
  for (const std::uint32_t obstacle : {kIgnore, kNotReady}) {
    advertise(kOurs, kAEM | obstacle);
    EXPECT_EQ(listed(), 0U);
    advertise(kOurs);
    EXPECT_THAT(events_.take(), ElementsAre("-mem0", "+mem0"));
  }
}

TEST_F(AvailabilityTest, NeedsAModelAndTriesAgainForOne) {
  // An entity with the legacy flag alone is passed over without a log line. With no flags at all
  // it is logged once, and in neither case is it sent an AEM command.
  advertise(kOurs, kLegacyAVC);
  begin();
  EXPECT_EQ(log_.count("does not support AEM"), 0);
  advertise(kOurs, 0);
  EXPECT_EQ(log_.count("Entity 0x0011223344556677 does not support AEM"), 1);
  EXPECT_THAT(peer_.takeAEMCommands(), IsEmpty());

  answerWith(AECPStatus::EntityMisbehaving);
  advertise(kOurs);
  EXPECT_EQ(listed(), 0U);
  peer_.onAEM({});
  // The flags change from 0x08 to 0x18, so this is a changed advertisement, and it is enough to
  // have the model read again after the earlier failure.
  advertise(kOurs, kAEM | kLegacyAVC);
  EXPECT_EQ(listed(), 1U);
}

// Breaks three rules at once: the port is not capable, the grandmaster is foreign and the ignore
// flag is set. Another foreign grandmaster then has no effect either, even after more than two
// seconds.
TEST_F(AvailabilityTest, ASubclassMayWaiveTheRules) {
  setCapable("mem0", false);
  advertise(kTheirs, kAEM | kIgnore);
  EXPECT_THAT(begin({.respectsIgnore = false, .requiresGPTP = false}), ElementsAre("read", "+mem0"));
  advertise(kTheirs + 1, kAEM | kIgnore);
  EXPECT_THAT(eventsAfter(3s), IsEmpty());
}

// The "read" shows that the subclass is asked only after the overrides, when the entity's details
// are there to judge by.
TEST_F(AvailabilityTest, ASubclassHasTheLastWord) { EXPECT_THAT(begin({.supportsAny = false}), ElementsAre("read")); }

TEST_F(AvailabilityTest, ADepartureFreesTheHandleOfAnEntityThatWasNeverActivated) {
  begin({.activates = false});
  // Only a weak pointer is kept, as a strong one would itself hold the handle and the last check
  // could not succeed.
  const std::weak_ptr handle = builtIn_->availableEntities().at(0);
  peer_.depart();
  EXPECT_THAT(settledEvents(), ElementsAre("-mem0"));
  EXPECT_TRUE(handle.expired());
}

TEST_F(AvailabilityTest, DoesNotFileLocalEntities) {
  begin();
  const auto own = AVBVirtualEntity::create(audioEntity(42), controller_->interfaceWithName("mem0"));
  ASSERT_TRUE(own->publishEntity());
  clock_.advance(5s);
  EXPECT_EQ(controller_->entities().size(), 1U);
  own->unpublishEntity();
}

TEST_F(AvailabilityTest, WaitsForAnASCapableInterfaceAndMovesWhenThatLosesItsCapability) {
  setCapable("mem0", false);
  begin();
  addInterface("mem1", false);
  EXPECT_THAT(events_.take(), IsEmpty());
  addInterface("mem2", true);
  EXPECT_THAT(events_.take(), ElementsAre("read", "+mem2"));

  // The events are taken once, after both port changes and a changed advertisement, so the test
  // fixes where the entity ends up and not which of the three prompts the move.
  setCapable("mem2", false);
  setCapable("mem1", true);
  clock_.settle();
  advertise(kOurs, kAEM | kLegacyAVC);
  EXPECT_THAT(events_.take(), ElementsAre("-mem2", "+mem1"));
}

TEST_F(AvailabilityTest, MovesToAnInterfaceOnWhichTheGrandmasterStillMatches) {
  begin();
  addInterface("mem1", true);
  addInterface("mem2", true);
  network_.setConnected("mem2", false);  // So it goes on believing the old advertisement.
  // "mem0" and "mem1" both hear the new grandmaster, while "mem2" keeps the old one, so "mem1" is
  // skipped although it comes first and is capable.
  advertise(kTheirs);
  EXPECT_THAT(eventsAfter(2s), ElementsAre("-mem0", "+mem2"));
}

TEST_F(AvailabilityTest, FailsOverOnlyWithThreeInterfaces) {
  begin();
  addInterface("mem1", true);
  addInterface("mem2", false);
  addInterface("mem3", true);
  addInterface("mem4", true);
  const auto remove = [this](const char* name) {
    network_.removeInterface(name);
    return settledEvents();
  };
  EXPECT_THAT(remove("mem1"), IsEmpty());
  // Of "mem2", "mem3" and "mem4", the first is not capable, so the entity moves to "mem3".
  EXPECT_THAT(remove("mem0"), ElementsAre("-mem0", "+mem3"));
  EXPECT_THAT(remove("mem2"), IsEmpty());
  // By now only "mem3" and "mem4" exist. Although "mem4" is capable, the entity is dropped instead
  // of moved.
  EXPECT_THAT(remove("mem3"), ElementsAre("-mem3"));
}

// Three interfaces would allow a move, but the only capable one is the one on which the entity has
// just departed.
TEST_F(AvailabilityTest, NeverFailsOverToTheInterfaceThatIsLeft) {
  begin();
  addInterface("mem1", false);
  addInterface("mem2", false);
  peer_.depart();
  EXPECT_THAT(settledEvents(), ElementsAre("-mem0"));
}

}  // namespace
}  // namespace kelvane::test

/*
 * Checks how the controller turns discovery reports into entity handles and calls its hooks when
 * an entity comes, changes or goes. A subclass writes each hook into the fixture's event list, and
 * the tests move the test clock, alter the network or let the peer advertise, then compare that
 * list. A handle lives as long as its entity is seen on some interface, and a restart of the
 * entity replaces it. The later tests release the controller while commands and delayed reports
 * are pending, and check that its ID and its message handlers are free again.
 */
#include "kelvane/controller/avdecc_controller.h"

#include "kelvane/interface/nub.h"
#include "kelvane/platform/eui64.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Adds no behaviour. Its name turns up in the label of the handle's queue, which proves that the
// controller made its handles with the factory given by entityClass().
class SpecialEntity : public AVBAVDECCEntity {
 public:
  using AVBAVDECCEntity::AVBAVDECCEntity;
};

// Notes each hook with its interface and the number of interfaces that the handle has at that moment.
class Watcher : public AVBAVDECCController {
 public:
  Watcher(Key key, Events& events) : AVBAVDECCController(key), events_(events) {}

 private:
  using Interface = std::shared_ptr<AVBInterface>;

  AVBAVDECCEntity::Factory entityClass() const override { return AVBAVDECCEntity::factory<SpecialEntity>(); }
  void addedEntity(const Handle& entity, const Interface& on) override { note("added", entity, on); }
  void removedEntity(const Handle& entity, const Interface& on) override { note("removed", entity, on); }
  void updatedEntity(const Handle& entity, const Interface& on) override { note("updated", entity, on); }

  // An update that belongs to no single interface arrives with a null one and is noted as "-". The
  // queue check holds for each hook, since they all come through here.
  void note(const char* hook, const Handle& entity, const Interface& on) {
    EXPECT_TRUE(entityAccessQueue().isCurrent());
    events_.add(formatted("%s %s %zu", hook, on ? on->interfaceName().c_str() : "-", entity->interfaces().size()));
  }

  Events& events_;
};

class AVDECCControllerTest : public ControllerTest {
 protected:
  // The first report is taken here, so a test starts with an empty list. Its count of 1 shows that
  // the handle already has the interface when the hook runs.
  AVDECCControllerTest() {
    start<Watcher>(events_);
    EXPECT_THAT(events_.take(), ElementsAre("added mem0 1"));
  }

  void addSecondInterface() {
    network_.addInterface({.name = "mem1"});
    // The controller has to learn of the new interface before the peer advertises, or there would
    // be nothing on it to hear the advertisement.
    clock_.settle();
    peer_.advertise();
    EXPECT_THAT(settledEvents(), ElementsAre("added mem1 2"));
  }
};

TEST_F(AVDECCControllerTest, KeepsOneHandleUntilTheEntityHasLeftEveryInterface) {
  EXPECT_EQ(entity_->controllerQueue().label(), "varnuco.Kelvane.SpecialEntity.0x0011223344556677.controller");
  addSecondInterface();
  network_.removeInterface("mem0");
  // The count is still 2 because the hook runs before the interface is taken from the handle. The
  // same holds for the final removal below, which reports 1 and not 0.
  EXPECT_THAT(settledEvents(), testing::Contains("removed mem0 2"));
  EXPECT_EQ(log_.count("removing interface"), 1);
  EXPECT_THAT(controller_->entities(), ElementsAre(testing::Pair(kEntityID, entity_)));

  peer_.depart();
  EXPECT_THAT(settledEvents(), ElementsAre("removed mem1 1"));
  EXPECT_THAT(controller_->entities(), IsEmpty());
}

TEST_F(AVDECCControllerTest, AReportThatComesAfterItsInterfaceWasRemovedFilesNothing) {
  const auto interface = controller_->interfaceWithName("mem0");
  const auto record = entity_->entityForInterface(interface);
  // A rediscovery runs the added hook again, but files nothing twice: the handle still counts one
  // interface.
  controller_->didRediscoverRemoteEntity(record, interface->entityDiscovery());
  EXPECT_THAT(events_.take(), ElementsAre("added mem0 1"));

  controller_->didTerminateInterface(interface);
  EXPECT_THAT(settledEvents(), ElementsAre("removed mem0 1"));
  // The report is made by hand after the interface has gone, as one already under way could
  // arrive. The controller must not create a handle for an interface that it no longer has.
  controller_->didAddRemoteEntity(record, interface->entityDiscovery());
  EXPECT_THAT(controller_->entities(), IsEmpty());
}

TEST_F(AVDECCControllerTest, FindsItsEntitiesAgainWhenDiscoveryComesBack) {
  // Only the discovery service ends, and the interface itself stays. That is enough to lose the
  // entity, which comes back once the service is published again and the peer advertises.
  ASSERT_TRUE(network_.terminateService("mem0", "KSAVB17221EntityDiscovery"));
  EXPECT_THAT(settledEvents(), ElementsAre("removed mem0 1"));
  network_.republishServices("mem0");
  clock_.settle();
  peer_.advertise();
  EXPECT_THAT(settledEvents(), ElementsAre("added mem0 1"));
}

TEST_F(AVDECCControllerTest, AnAvailableIndexThatFallsGivesANewHandle) {
  enumerate();
  // A repeated advertisement whose index has not fallen is no news and runs no hook.
  peer_.advertise();
  EXPECT_THAT(settledEvents(), IsEmpty());

  // An index lower than the last one means that the entity has restarted, so what was read from it
  // may no longer hold. The old handle is removed before the new one is added.
  peer_.advertise([](auto& advertisement) { advertisement.availableIndex = 0; });
  EXPECT_THAT(settledEvents(), ElementsAre("removed mem0 1", "added mem0 1"));
  EXPECT_THAT(log_.lines(), ElementsAre("Entity: 0x0011223344556677 rebooted!!!!"));
  const auto reborn = controller_->entityForEntityID(kEntityID);
  EXPECT_NE(reborn, entity_);
  // The new handle starts without the model that was enumerated for the old one, and the old one
  // can no longer send.
  EXPECT_FALSE(reborn->entityModel());
  EXPECT_FALSE(entity_->entityAvailableWithCompletionHandler({}));
}

TEST_F(AVDECCControllerTest, ReportsCapabilitiesAtOnceAndGrandmastersAfterTwoSeconds) {
  // Checks both sides of the limit: nothing after 1999 ms, and one event at 2000 ms.
  const auto expectAfterTwoSeconds = [&](const char* event) {
    clock_.advance(1999ms);
    EXPECT_THAT(events_.take(), IsEmpty());
    clock_.advance(1ms);
    EXPECT_THAT(events_.take(), ElementsAre(event));
  };
  peer_.advertise([](auto& advertisement) { advertisement.entityCapabilities = 0x8; });
  EXPECT_THAT(settledEvents(), ElementsAre("updated mem0 1"));

  // Capabilities and grandmaster change together here, and one delayed update covers both.
  peer_.advertise([](auto& advertisement) {
    advertisement.entityCapabilities = 0xa;
    advertisement.gPTPGrandmasterID = 5;
  });
  expectAfterTwoSeconds("updated mem0 1");

  // The grandmaster of the local domain belongs to no single remote interface, so its update comes
  // with a null one.
  CNgPTPDomain& domain = CNgPTPManager::sharedgPTPManager().systemDomain();
  domain.setGrandmasterIdentity(domain.grandmasterIdentity() + 1);
  expectAfterTwoSeconds("updated - 1");
}

TEST_F(AVDECCControllerTest, AnswersControllerAvailableAndNoOtherCommand) {
  const auto service = controller_->interfaceWithName("mem0")->aecp();
  auto probe = AVB17221AECPAEMMessage::commandMessage();
  probe.setTargetEntityID(controller_->controllerEntityID());
  // This command goes first and must get no response. The sequence number 77 then shows which of
  // the two was answered.
  probe.setCommandType(AEMCommandType::EntityAvailable);
  peer_.send(probe, interfaceAddress_);
  probe.setCommandType(AEMCommandType::ControllerAvailable);
  probe.setSequenceID(77);
  peer_.send(probe, interfaceAddress_);
  clock_.settle();

  const auto responses = peer_.takeAEMResponses();
  ASSERT_THAT(responses, SizeIs(1));
  EXPECT_EQ(responses[0].sequenceID(), 77);
  EXPECT_EQ(responses[0].status(), AECPStatus::Success);
  // A command for another target is turned down, which the return value tells the caller.
  probe.setTargetEntityID(1);
  EXPECT_FALSE(controller_->AECPDidReceiveCommand(probe, service));
}

TEST_F(AVDECCControllerTest, ReleasingItGivesItsIDBackAndLeavesItsHandlesHarmless) {
  enumerate();
  ASSERT_TRUE(entity_->acquire());
  const auto interface = entity_->activeInterface();
  const std::uint64_t controllerID = controller_->controllerEntityID();
  // Starts the two-second wait for a grandmaster update, so that it is still pending when the
  // controller goes. The command sent below is in flight at that moment too.
  peer_.advertise([](auto& advertisement) { advertisement.gPTPGrandmasterID = 5; });
  peer_.setDelay(1ms);
  entity_->entityAvailableWithCompletionHandler(noteOutcome());
  clock_.settle();

  // The exchange empties the fixture's pointer, and the temporary that it returns dies at the end
  // of this statement. The controller is therefore destroyed here, if nothing else holds it.
  const std::weak_ptr released = std::exchange(controller_, nullptr);
  EXPECT_TRUE(released.expired());
  // Releasing an ID twice fails, so false means that the controller had already given it back.
  EXPECT_FALSE(AVBNub::sharedNub()->releaseDynamicEntityID(controllerID)) << "it was still allocated";
  const auto successor = AVBAVDECCController::create();
  // Taking over both handlers under the old ID works only if the old controller has withdrawn its
  // own.
  EXPECT_TRUE(interface->aecp()->setCommandHandler(successor, controllerID));
  EXPECT_TRUE(interface->aecp()->setResponseHandler(successor, controllerID));

  EXPECT_FALSE(entity_->setConfiguration(1, noteOutcome()));
  EXPECT_FALSE(entity_->getInputStreamStateWithUniqueIndex(0, noteOutcome()));
  EXPECT_FALSE(entity_->acquire() || entity_->relinquish() || entity_->isDirectlyConnected());
  // Three seconds pass the two-second limit. Only the command that was in flight reports its end,
  // and no update follows.
  clock_.advance(3s);
  EXPECT_THAT(events_.take(), ElementsAre("status 0"));
  EXPECT_EQ(log_.count("removing interface"), 0);
}

TEST_F(AVDECCControllerTest, TheLastReferenceMayDropInACompletionHandler) {
  enumerate();
  const std::weak_ptr released = controller_;
  const std::weak_ptr interface = entity_->activeInterface();
  peer_.setDelay(1ms);
  // Both of the fixture's references go while the handler is still running, so the controller and
  // the handle can be destroyed from inside their own callback. The weak pointers show that
  // nothing keeps the controller or the interface alive afterwards.
  entity_->entityAvailableWithCompletionHandler([&](const auto&, const auto&) {
    entity_.reset();
    controller_.reset();
  });
  clock_.advance(1s);
  EXPECT_TRUE(released.expired() && interface.expired());
}

TEST_F(AVDECCControllerTest, ThereIsNoControllerWithoutAnID) {
  class Nameless : public AVBAVDECCController {
   public:
    using AVBAVDECCController::AVBAVDECCController;
    // The null ID has all its bits set, as the log line shows, and is not zero. With it create()
    // returns no controller and logs the name of the class.
    std::uint64_t allocateControllerEntityID() override { return AVBNullEUI64; }
  };
  EXPECT_FALSE(AVBAVDECCController::create<Nameless>());
  EXPECT_EQ(log_.count("Nameless has an invalid controller ID 0xffffffffffffffff"), 1);
}

}  // namespace
}  // namespace kelvane::test

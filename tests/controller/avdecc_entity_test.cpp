/*
 * Tests one entity handle: which of its interfaces is active, how it enumerates and acquires its
 * entity, and how it queues commands. Commands go out through the active interface, so most tests
 * first make one active or enumerate, and then compare return values, handler outcomes and what
 * the scripted peer received. Calls that wait for a response are also tried from within a
 * completion handler, where they have to fail at once. The remaining tests fill the command slots
 * and check that each way of ending frees them, and that connection commands carry the right IDs.
 */
#include "kelvane/controller/avdecc_entity.h"

#include "kelvane/platform/abi/control.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class EntityHandleTest : public ControllerTest {
 protected:
  // The handle is discovered but not enumerated, so it has neither a model nor an active interface
  // until a test asks for one.
  EntityHandleTest() { start(); }
};

TEST_F(EntityHandleTest, KeepsTheActiveInterfaceAmongItsOwn) {
  const auto a = AVBInterface::create("a"), b = AVBInterface::create("b"), c = AVBInterface::create("c");
  const auto onA = std::make_shared<AVB17221Entity>(), onB = std::make_shared<AVB17221Entity>();
  EXPECT_FALSE(AVBAVDECCEntity::create(onA, nullptr));
  const auto entity = AVBAVDECCEntity::create(onA, a);
  const auto observation = entity->observe(&AVBAVDECCEntity::activeInterface, [&](const auto& interface) {
    events_.add(interface ? interface->interfaceName() : "none");
  });

  // The handle already has an entity for this interface, so the second is refused and the first
  // stays.
  EXPECT_FALSE(entity->addEntity(onB, a));
  EXPECT_EQ(entity->entityForInterface(a), onA);
  // An interface has to be added before it can become active.
  EXPECT_FALSE(entity->makeInterfaceActive(b));
  EXPECT_TRUE(entity->addEntity(onB, b) && entity->addEntity(onB, c));
  // None is active at first, so the four steps give a, b, c and then a again, wrapping after the
  // last.
  for (int step = 0; step < 4; ++step) EXPECT_TRUE(entity->makeNextInterfaceActive());
  // Asking for the first interface only works while none is active.
  EXPECT_FALSE(entity->makeFirstInterfaceActive());
  EXPECT_THAT(events_.take(), ElementsAre("a", "b", "c", "a"));

  EXPECT_TRUE(entity->makeInterfaceActive(b));
  EXPECT_EQ(entity->activeEntity(), onB);
  // With b gone from a, b, c, the next one, c, becomes active. Adding b again puts it at the end,
  // which makes the order a, c, b.
  entity->removeInterface(b);  // The one after it takes over.
  entity->addEntity(onB, b);
  // The active interface c only moves up a place, so observers hear nothing.
  entity->removeInterface(a);  // One before it goes.
  entity->makeInterfaceActive(b);
  // The order is now c, b and the active one is last, so the choice wraps to c. Removing c as well
  // leaves no active interface, which observers see as null.
  entity->removeInterface(b);  // The first follows the last.
  entity->removeInterface(c);
  EXPECT_THAT(events_.take(), ElementsAre("b", "c", "b", "c", "none"));
  EXPECT_FALSE(entity->makeNextInterfaceActive() || entity->makeFirstInterfaceActive());
}

TEST_F(EntityHandleTest, SendsNothingUntilItHasAnActiveInterfaceAndAcquiresNothingWithoutAModel) {
  // Without an active interface there is no way to send, so this ends with neither a command nor a
  // model.
  entity_->enumerate();
  EXPECT_FALSE(entity_->entityAvailableWithCompletionHandler(noteOutcome()));
  EXPECT_FALSE(entity_->getInputStreamStateWithUniqueIndex(0, noteOutcome()));
  entity_->makeFirstInterfaceActive();
  // An interface is active now, but there is still no model, and acquiring needs both.
  EXPECT_FALSE(entity_->acquire());
  // Without a MAC address there is nowhere to send a command. As with the other refused calls, the
  // return value is the only sign and the handler is not run.
  entity_->activeEntity()->setMacAddresses({});
  EXPECT_FALSE(entity_->entityAvailableWithCompletionHandler(noteOutcome()));
  EXPECT_THAT(settledEvents(), IsEmpty());
  EXPECT_THAT(peer_.takeAEMCommands(), IsEmpty());
}

TEST_F(EntityHandleTest, AFailedEnumerationTakesTheCachedModelAway) {
  enumerate();
  peer_.setSilent(true);
  // A model is already there, so this does nothing. Had it asked the silent peer, the model would
  // be gone as in the next step.
  entity_->enumerateIfNecessary();
  EXPECT_TRUE(entity_->entityModel());
  entity_->enumerate();
  EXPECT_FALSE(entity_->entityModel());
}

TEST_F(EntityHandleTest, CountsAcquisitions) {
  enumerate();
  EXPECT_FALSE(entity_->relinquish());
  EXPECT_TRUE(entity_->acquire());
  // The controller finds the handle by its ID and raises the same count, now 2. One release leaves
  // it at 1, and the peer has seen a single command for all three calls.
  EXPECT_TRUE(controller_->acquireEntityWithEntityID(kEntityID));
  EXPECT_TRUE(entity_->relinquish());
  EXPECT_TRUE(entity_->isAcquired());
  auto commands = peer_.takeAEMCommands();
  ASSERT_THAT(commands, SizeIs(1));
  EXPECT_EQ(commands[0].rawCommandType(), 0x0000);
  EXPECT_EQ(commands[0].commandSpecificData(), hex("00*16"));

  EXPECT_TRUE(controller_->releaseEntityWithEntityID(kEntityID));
  EXPECT_FALSE(entity_->isAcquired() || entity_->relinquish());
  commands = peer_.takeAEMCommands();
  ASSERT_THAT(commands, SizeIs(1));
  // Releasing is the acquire command with the top bit of its flags set, and it is sent only when
  // the count falls to 0.
  EXPECT_EQ(commands[0].commandSpecificData(), hex("80000000 00*12"));
  EXPECT_THAT(log_.lines(), ElementsAre("####Acquiring Entity 0x0011223344556677",
                                        "Acquired Entity 0x0011223344556677 with AEM status 0x00",
                                        "####Releasing Entity 0x0011223344556677",
                                        "Relinquished Entity 0x0011223344556677 with AEM status 0x00"));
  EXPECT_FALSE(controller_->acquireEntityWithEntityID(1));
}

TEST_F(EntityHandleTest, AFailedAcquisitionIsNotCounted) {
  enumerate();
  answerWith(AECPStatus::NotImplemented);
  EXPECT_FALSE(entity_->acquire());
  answerWith(AECPStatus::EntityAcquired);
  EXPECT_FALSE(entity_->acquire());
  peer_.setSilent(true);
  EXPECT_FALSE(entity_->acquire());
  // A refusal, an entity held by another controller and a timeout all leave the count at 0. Each
  // of these failed calls puts its message into the log twice.
  EXPECT_EQ(entity_->acquireCount(), 0);
  EXPECT_EQ(log_.count("Entity does not support the Acquire command"), 2);
  EXPECT_EQ(log_.count("Attempting to acquire entity 0x11223344556677 failed with AEM status 0x04."), 2);
  EXPECT_EQ(log_.count("Attempting to acquire entity 0x11223344556677 failed with KSReturn error 0xe00002d6."), 2);
}

TEST_F(EntityHandleTest, AReleaseFailsIfRefusedButNotIfUnanswered) {
  enumerate();
  ASSERT_TRUE(entity_->acquire());
  answerWith(AECPStatus::BadArguments);
  EXPECT_FALSE(entity_->relinquish());
  // The entity said no, so it is still held and the count stays at 1.
  EXPECT_EQ(entity_->acquireCount(), 1);
  EXPECT_EQ(log_.count("Attempting to release entity 0x11223344556677 failed with AEM status 0x07."), 1);

  peer_.setSilent(true);
  // An entity that does not answer may be gone, so the release counts as done and the count falls
  // to 0. The acquired state is not cleared, though: after this call the two no longer agree.
  EXPECT_TRUE(entity_->relinquish());
  EXPECT_EQ(entity_->acquireCount(), 0);
  EXPECT_TRUE(entity_->isAcquired());
  EXPECT_EQ(log_.count("Attempting to relinquish entity 0x11223344556677 failed with KSReturn error 0xe00002d6."), 1);
}

TEST_F(EntityHandleTest, WhatWouldWaitForItsOwnResponseFailsAtOnceInACompletionHandler) {
  enumerate();
  // One call that would block, with what must be set up first and a test that it was refused.
  struct Case {
    const char* operation;
    std::function<void()> before;  // On the test's thread, so that the operation would send a command.
    std::function<bool()> fails;
  };
  const Case cases[] = {
      {"acquire", nullptr, [&] { return !entity_->acquire(); }},
      {"relinquish", [&] { ASSERT_TRUE(entity_->acquire()); }, [&] { return !entity_->relinquish(); }},
      {"directReadDescriptorOfType", nullptr,
       [&] {
         // This method returns nothing, so the refusal shows in its handler not being run.
         bool called = false;
         entity_->directReadDescriptorOfType(DescriptorType::Entity, 0, 0,
                                             [&](const auto&, const auto&) { called = true; });
         return !called;
       }},
      {"numberOfAVBInterfacesFromConfigurationID", nullptr,
       [&] { return entity_->numberOfAVBInterfacesFromConfigurationID(0) == 0; }},
      {"localInterfaceMatchesRemoteInterfaceDescriptorWithID", nullptr,
       [&] { return !entity_->localInterfaceMatchesRemoteInterfaceDescriptorWithID(0, 0); }},
      {"enumerate", nullptr,
       [&] {
         // A failed enumeration normally takes the model away. A refused one must leave the same
         // model in place.
         const auto model = entity_->entityModel();
         entity_->enumerate();
         return entity_->entityModel() == model;
       }},
  };
  for (const auto& [operation, before, fails] : cases) {
    if (before) before();
    // Drops what the preparation sent, so that the count at the end of the loop covers the
    // handler's command alone.
    peer_.takeAEMCommands();
    // A refused call changes nothing: the handle keeps its model and its count.
    const auto model = entity_->entityModel();
    const std::int32_t count = entity_->acquireCount();
    // Stays empty if the handler never runs, and then the comparison with zero fails as well.
    std::optional<Duration> waited;
    ASSERT_TRUE(entity_->entityAvailableWithCompletionHandler([&](const auto&, const auto&) {
      // The time is read from the test clock, so zero means that the call did not wait at all, not
      // merely that it was quick.
      const TimePoint start = Clock::now();
      EXPECT_TRUE(fails()) << operation;
      waited = Clock::now() - start;
    }));
    clock_.settle();
    EXPECT_EQ(waited, Duration::zero()) << operation;
    EXPECT_TRUE(model && entity_->entityModel() == model) << operation;
    EXPECT_EQ(entity_->acquireCount(), count) << operation;
    EXPECT_EQ(log_.count(formatted("%s fails: it would wait for ever", operation)), 1) << operation;
    EXPECT_THAT(peer_.takeAEMCommands(), SizeIs(1)) << operation;  // ENTITY_AVAILABLE alone.
  }
}

TEST_F(EntityHandleTest, KeepsEightCommandsOfEachProtocolInFlightAndTheRestInOrder) {
  entity_->makeFirstInterfaceActive();
  peer_.setDelay(10ms);
  for (std::uint16_t index = 0; index < 20; ++index) {
    EXPECT_TRUE(entity_->getInputStreamInfoWithIndex(index, noteOutcome()));
    // These connection commands have no handler and travel by the other protocol, which has eight
    // slots of its own. That is why only 20 events are expected for 40 commands.
    EXPECT_TRUE(entity_->getInputStreamStateWithUniqueIndex(index, nullptr));
  }
  std::uint8_t next = 0;
  // Of the 20 commands eight go out at once. Their answers after 10 ms free the slots for the next
  // eight, and then for the last four.
  for (const std::size_t expected : {8, 8, 4}) {
    clock_.settle();
    EXPECT_THAT(peer_.takeACMPCommands(), SizeIs(expected));
    const auto commands = peer_.takeAEMCommands();
    EXPECT_THAT(commands, SizeIs(expected));
    // The last payload byte is the low byte of the stream index, so counting it up from 0 proves
    // that the queue keeps its order.
    for (const auto& command : commands) EXPECT_EQ(command.commandSpecificData().back(), next++);
    clock_.advance(10ms);
  }
  EXPECT_THAT(events_.take(), SizeIs(20));
}

TEST_F(EntityHandleTest, EveryWayThatACommandEndsFreesItsSlot) {
  entity_->makeFirstInterfaceActive();
  // Twelve is more than the eight slots. If some way of ending kept its slot, the last four
  // commands or the next round would never finish.
  const auto sendTwelve = [&](const AVB17221AECPMessage& message, Duration wait) {
    for (int count = 0; count < 12; ++count) EXPECT_TRUE(entity_->sendAECPMessage(message, noteOutcome()));
    clock_.advance(wait);
    return events_.take();
  };
  const auto twelve = [](const char* outcome) { return std::vector<std::string>(12, outcome); };
  const auto command = AVB17221AECPAEMMessage::commandMessage();

  // A response cannot be sent as a command, so it fails without any time passing.
  EXPECT_EQ(sendTwelve(AVB17221AECPAEMMessage::responseMessage(), 0s), twelve("error e00002c2"));
  // The answers come after the commands have timed out. Exactly twelve outcomes show that a late
  // answer does not complete a command a second time.
  peer_.setDelay(600ms);
  EXPECT_EQ(sendTwelve(command, 2s), twelve("error e00002d6"));

  // Eight commands are now in flight and four are waiting when the service ends, and both groups
  // have to be told. Just the word "error" is compared, as the code may vary.
  EXPECT_THAT(sendTwelve(command, 0s), IsEmpty());
  network_.terminateService("mem0", abi::control::kAECPServiceClass);
  clock_.advance(1s);
  EXPECT_THAT(events_.take(), testing::AllOf(SizeIs(12), testing::Each(testing::StartsWith("error"))));
}

TEST_F(EntityHandleTest, ConnectionCommandsNameTheEntityByItsAdvertisedID) {
  // The descriptor claims to be another entity.
  model_->setEntityID(0xBAD);
  // The handle must go on using the ID from discovery, so 0xBAD may not appear in any command
  // below.
  peer_.setDescriptor(0, DescriptorType::Entity, 0, model_->descriptorData());
  enumerate();
  constexpr std::uint64_t kOther = 0xAB;
  // Commands for listener 0xAB need a second peer to answer them, or the last two would time out.
  ScriptedEntity other(network_, audioEntity(kOther));

  const auto done = noteOutcome();
  entity_->getInputStreamStateWithUniqueIndex(1, done);
  entity_->getOutputStreamStateWithUniqueIndex(2, done);
  entity_->getOutputStreamConnectionWithUniqueIndex(3, 7, done);
  // The two flags add up in the message: the first gives 8 and the second 1, so both together make
  // 9.
  entity_->connectInputStreamWithUniqueIndex(4, kOther, 9, true, true, done);
  entity_->disconnectInputStreamWithUniqueIndex(4, kOther, 9, done);
  entity_->connectOutputStreamWithUniqueIndex(5, kOther, 8, false, true, done);
  entity_->disconnectOutputStreamWithUniqueIndex(5, kOther, 8, done);
  entity_->connectListenerEntityID(kOther, 6, 0xCD, 1, true, false, done);
  entity_->disconnectListenerEntityID(kOther, 6, 0xCD, 1, done);
  EXPECT_EQ(settledEvents(), std::vector<std::string>(9, "status 0"));

  std::vector<std::string> sent;
  // Each peer holds only the commands addressed to it. The first seven lines below come from this
  // entity, as listener or talker, and the last two from the other one.
  for (ScriptedEntity* peer : {&peer_, &other}) {
    for (const auto& command : peer->takeACMPCommands()) {
      EXPECT_EQ(command.controllerEntityID(), controller_->controllerEntityID());
      sent.push_back(formatted("%d: %" PRIx64 ".%d > %" PRIx64 ".%d count %d flags %d",
                               std::to_underlying(command.messageType()), command.talkerEntityID(),
                               command.talkerUniqueID(), command.listenerEntityID(), command.listenerUniqueID(),
                               command.connectionCount(), std::to_underlying(command.flags())));
    }
  }
  EXPECT_THAT(sent, ElementsAre("10: 0.0 > 11223344556677.1 count 0 flags 0",  //
                                "4: 11223344556677.2 > 0.0 count 0 flags 0",   //
                                "12: 11223344556677.3 > 0.0 count 7 flags 0",  //
                                "6: ab.9 > 11223344556677.4 count 0 flags 9",  //
                                "8: ab.9 > 11223344556677.4 count 0 flags 0",  //
                                "0: 11223344556677.5 > ab.8 count 0 flags 1",  //
                                "2: 11223344556677.5 > ab.8 count 0 flags 0",  //
                                "6: cd.1 > ab.6 count 0 flags 8",              //
                                "8: cd.1 > ab.6 count 0 flags 0"));
}

}  // namespace
}  // namespace kelvane::test

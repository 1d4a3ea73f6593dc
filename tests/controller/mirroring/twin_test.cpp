// The handle of a pair: its twin, the commands to either member, and the connections between them.

#include "kelvane/platform/eui64.h"
#include "tests/controller/mirroring/pair_fixture.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using enum DescriptorType;
using testing::ElementsAre;
using testing::IsEmpty;

using TwinTest = PairTest;
using PairingTest = PairTest;

TEST_F(TwinTest, TranslatesBetweenTheModels) {
  const auto remote = entity_->remoteModel();
  const auto local = entity_->localModel();
  const auto output = remote->objectOfType(StreamOutput, 1, 2);
  const auto input = local->objectOfType(StreamInput, 0, 1);
  EXPECT_THAT(entity_->localObjectsForRemoteObject(output), ElementsAre(input));
  EXPECT_THAT(entity_->remoteObjectsForLocalObject(input), ElementsAre(output));
  EXPECT_THAT(entity_->localObjectsForRemoteObject(remote->configurations()[2]),
              ElementsAre(local->configurations()[1]));
  EXPECT_THAT(entity_->localObjectsForRemoteObject(remote->configurations()[0]), IsEmpty());
  EXPECT_THAT(entity_->localObjectsForRemoteObject(nullptr), IsEmpty());

  remote->configurations()[2]->setOutputStreams({});
  EXPECT_THAT(entity_->remoteObjectsForLocalObject(input), IsEmpty());
}

TEST_F(TwinTest, HoldsAClockIDForEachStreamClockUntilTheTwinIsReplacedOrTheHandleEnds) {
  auto& clocks = CNClockManager::sharedClockManager();
  const auto handle = AVBBuiltInAVDECCEntity::create(entity_->activeEntity(), entity_->activeInterface());
  handle->setRemoteModel(entity_->remoteModel());
  handle->makeFirstInterfaceActive();
  const auto makeTwin = [&](AVBBuiltInAVDECCEntity& entity) {
    entity.createLocalModel();
    std::set<std::uint64_t> clockIDs;
    for (const auto& configuration : entity.localModel()->configurations()) {
      const auto streamClock = configuration->clockSources()[0];
      EXPECT_EQ(streamClock->clockSourceFlags(), 0x0002);
      EXPECT_EQ(configuration->clockSources()[1]->clockSourceIdentifier(), clocks.monotonicClockIdentifier());
      clockIDs.insert(streamClock->clockSourceIdentifier());
    }
    EXPECT_EQ(clockIDs.size(), 2U);
    EXPECT_FALSE(clockIDs.contains(AVBNullEUI64));
    return clockIDs;
  };

  const auto first = makeTwin(*handle);
  const auto second = makeTwin(*handle);
  for (const auto clockID : first) EXPECT_TRUE(second.contains(clockID) || !clocks.releaseDynamicClockID(clockID));

  auto passing = AVBBuiltInAVDECCEntity::create(entity_->activeEntity(), entity_->activeInterface());
  passing->setRemoteModel(entity_->remoteModel());
  passing->makeFirstInterfaceActive();
  const auto third = makeTwin(*passing);
  passing->setLocalModel(nullptr);
  passing.reset();
  for (const auto clockID : third) EXPECT_FALSE(clocks.releaseDynamicClockID(clockID));
  for (const auto clockID : second) EXPECT_TRUE(clocks.releaseDynamicClockID(clockID));
}

TEST_F(TwinTest, KeepsTheTwinWithoutARemoteModelAndLosesItWithoutAnInterface) {
  const auto twin = entity_->localModel();
  const auto remote = entity_->remoteModel();
  network_.setConnected("device", false);
  entity_->setRemoteModel(nullptr);
  entity_->createLocalModel();
  EXPECT_EQ(entity_->localModel(), twin);

  entity_->setRemoteModel(remote);
  entity_->setActiveInterface(nullptr);
  entity_->createLocalModel();
  EXPECT_EQ(entity_->localModel(), nullptr);
  EXPECT_EQ(log_.count("no local model for remote model"), 1);
}

TEST_F(TwinTest, SendsEachCommandToTheMemberThatItNames) {
  auto& e = *entity_;
  const auto format = AVB17221AEMStreamFormat::streamFormatWithFormat(kAM824Format96kHz);
  const AVB17221AEMSamplingRate rate(30);
  const AVB17221AEMVideoFormatSpecific specific(5);
  const AVB17221AEMVideoAspectRatio aspect(0x0403);
  const AVB17221AEMVideoSize size(0x028001e0);
  const Bytes values{0xab, 0xcd};
  const auto expect = [&](bool sentLocal, bool sentRemote, const std::string& command) {
    EXPECT_TRUE(sentLocal && sentRemote) << command;
    clock_.settle();
    EXPECT_THAT(commands(), testing::UnorderedElementsAre("twin " + command, "remote " + command));
  };
  expect(e.setLocalConfiguration(7, {}), e.setRemoteConfiguration(7, {}), "0006 00000007");
  expect(e.setLocalObjectOfType(Entity, 0, 0, "A", 1, {}), e.setRemoteObjectOfType(Entity, 0, 0, "A", 1, {}),
         "0010 000000000001000041");
  expect(e.startLocalInputStreamWithIndex(7, {}), e.startRemoteInputStreamWithIndex(7, {}), "0022 00050007");
  expect(e.startLocalOutputStreamWithIndex(7, {}), e.startRemoteOutputStreamWithIndex(7, {}), "0022 00060007");
  expect(e.stopLocalInputStreamWithIndex(7, {}), e.stopRemoteInputStreamWithIndex(7, {}), "0023 00050007");
  expect(e.stopLocalOutputStreamWithIndex(7, {}), e.stopRemoteOutputStreamWithIndex(7, {}), "0023 00060007");
  expect(e.setLocalInputStreamWithIndex(7, format, {}), e.setRemoteInputStreamWithIndex(7, format, {}),
         "0008 0005000700a0040840000800");
  expect(e.setLocalOutputStreamWithIndex(7, format, {}), e.setRemoteOutputStreamWithIndex(7, format, {}),
         "0008 0006000700a0040840000800");
  expect(e.setLocalAudioUnitWithIndex(7, rate, {}), e.setRemoteAudioUnitWithIndex(7, rate, {}),
         "0014 000200070000001e");
  expect(e.setLocalVideoClusterWithIndex(7, rate, {}), e.setRemoteVideoClusterWithIndex(7, rate, {}),
         "0014 001500070000001e");
  expect(e.setLocalVideoClusterWithIndex(7, specific, aspect, size, 3, {}),
         e.setRemoteVideoClusterWithIndex(7, specific, aspect, size, 3, {}), "000a 001500070000000504030003028001e0");
  expect(e.setLocalClockDomainWithIndex(7, 2, {}), e.setRemoteClockDomainWithIndex(7, 2, {}), "0016 0024000700020000");
  expect(e.setLocalIdentifyWithIndex(7, true, {}), e.setRemoteIdentifyWithIndex(7, true, {}), "0018 001a0007ff");
  expect(e.setLocalControlWithIndex(7, values, {}), e.setRemoteControlWithIndex(7, values, {}), "0018 001a0007abcd");
  expect(e.getLocalControlWithIndex(7, {}), e.getRemoteControlWithIndex(7, {}), "0019 001a0007");
  expect(e.startLocalOperation(4, MemoryObject, 7, {}), e.startRemoteOperation(4, MemoryObject, 7, {}),
         "0034 000b000700000004");
}

TEST_F(TwinTest, SendsNothingWithoutAFormatOrATwin) {
  EXPECT_FALSE(entity_->setLocalInputStreamWithIndex(0, nullptr, {}));
  EXPECT_FALSE(entity_->setRemoteOutputStreamWithIndex(0, nullptr, {}));
  entity_->setLocalModel(nullptr);
  EXPECT_FALSE(entity_->startLocalInputStreamWithIndex(0, [](auto&&...) { ADD_FAILURE(); }));
  EXPECT_FALSE(entity_->connectAllStreams());
  EXPECT_FALSE(entity_->disconnectAllStreams());
  EXPECT_TRUE(entity_->connectRemoteInputStreamWithIndex(0, false, false));
  remote_->requestChangeConfigurationTo(2);
  remote_->requestSetAudioUnit(0, AVB17221AEMSamplingRate(96000));
  remote_->requestSetClockDomain(0, 2);
  remote_->requestSetObjectOfType(Entity, 0, 0, "A", 0);
  EXPECT_THAT(finish(), IsEmpty());
}

TEST_F(TwinTest, AnUnpublishedTwinAnswersToNoEntityID) {
  EXPECT_EQ(controller_->entityForEntityID(twinID_), entity_);
  entity_->createLocalModel();
  ASSERT_EQ(entity_->localModel()->entityID(), AVBNullEUI64);
  EXPECT_EQ(controller_->entityForEntityID(AVBNullEUI64), nullptr);
  EXPECT_FALSE(controller_->connectEntityWithEntityID(AVBNullEUI64));
  EXPECT_FALSE(controller_->disconnectEntityWithEntityID(AVBNullEUI64));
}

TEST_F(TwinTest, AnEntityIDThatIsReusedLeadsToItsNewTwin) {
  entity_->deactivateEntity();
  const auto second = AVBVirtualEntity::create<AcceptingEntity>(audioEntity(kRemoteID + 1), device_);
  ASSERT_TRUE(second->publishEntity());
  clock_.advance(3s);
  const auto handle = std::dynamic_pointer_cast<MirroredEntity>(controller_->entityForEntityID(kRemoteID + 1));
  ASSERT_TRUE(handle && handle->localModel());
  ASSERT_EQ(handle->localModel()->entityID(), twinID_);
  EXPECT_EQ(controller_->entityForEntityID(twinID_), handle);
  second->unpublishEntity();
}

TEST_F(PairingTest, ConnectsAndDisconnectsBothDirections) {
  EXPECT_TRUE(controller_->connectEntityWithEntityID(twinID_));
  EXPECT_THAT(commands(), ElementsAre("state 0:0>twin:0", "connect remote:1>twin:0", "state 0:0>remote:0",
                                      "connect twin:0>remote:0"));
  EXPECT_EQ(streamStates(), "rrrr");
  EXPECT_TRUE(entity_->isConnected());

  EXPECT_TRUE(controller_->disconnectEntityWithEntityID(kRemoteID));
  EXPECT_THAT(commands(), ElementsAre("disconnect remote:1>twin:0", "disconnect twin:0>remote:0"));
  EXPECT_EQ(streamStates(), "----");
  EXPECT_FALSE(entity_->isConnected());
}

TEST_F(PairingTest, ReachesAConnectionFromEitherOfItsStreamsAndDropsAnOldOneFirst) {
  EXPECT_TRUE(entity_->connectLocalInputStreamWithIndex(0, true, false));
  EXPECT_TRUE(entity_->connectLocalOutputStreamWithIndex(0, false, false));
  EXPECT_EQ(streamStates(), "wwrr");
  commands();

  EXPECT_TRUE(entity_->connectRemoteOutputStreamWithIndex(1, false, true));
  EXPECT_TRUE(entity_->connectRemoteInputStreamWithIndex(0, true, true));
  EXPECT_THAT(commands(),
              ElementsAre("state 0:0>twin:0", "disconnect remote:1>twin:0", "connect remote:1>twin:0 0001",
                          "state 0:0>remote:0", "disconnect twin:0>remote:0", "connect twin:0>remote:0 0009"));
  EXPECT_EQ(log_.count("Already has connection from 0x0011223344556677:0x0001"), 1);

  EXPECT_TRUE(entity_->disconnectRemoteOutputStreamWithIndex(1));
  EXPECT_TRUE(entity_->disconnectLocalOutputStreamWithIndex(0));
  EXPECT_EQ(streamStates(), "----");
  EXPECT_FALSE(entity_->disconnectLocalInputStreamWithIndex(0));
  EXPECT_FALSE(entity_->disconnectRemoteInputStreamWithIndex(0));
  EXPECT_EQ(log_.count("Trying to disconnect RX for 0x0011223344556677:0x0000 failed with status 0x0a"), 1);
  commands();

  EXPECT_TRUE(entity_->connectRemoteOutputStreamWithIndex(0, false, false));  // It has no twin.
  EXPECT_TRUE(entity_->connectLocalInputStreamWithIndex(9, false, false));
  EXPECT_THAT(commands(), IsEmpty());
}

TEST_F(PairingTest, UsesAClassThatBothEndsSupportOrElseDisconnectsAll) {
  const auto setFlags = [](const auto& model, DescriptorType type, std::uint16_t index, std::uint16_t flags) {
    current<AVB17221AEMStream>(model, type, index)->setStreamFlags(flags);
  };
  constexpr std::uint16_t kA = 2;
  constexpr std::uint16_t kB = 4;
  setFlags(entity_->localModel(), StreamInput, 0, kA | kB);
  setFlags(entity_->remoteModel(), StreamOutput, 1, kB);
  setFlags(entity_->localModel(), StreamOutput, 0, kA | kB);
  setFlags(entity_->remoteModel(), StreamInput, 0, kA | kB);
  EXPECT_TRUE(entity_->connectAllStreams());
  EXPECT_THAT(commands(), testing::IsSupersetOf({"connect remote:1>twin:0 0001", "connect twin:0>remote:0"}));

  setFlags(entity_->localModel(), StreamInput, 0, kA);
  EXPECT_FALSE(entity_->connectAllStreams());
  EXPECT_THAT(commands(), ElementsAre("state 0:0>remote:0", "disconnect twin:0>remote:0", "connect twin:0>remote:0",
                                      "disconnect remote:1>twin:0", "disconnect twin:0>remote:0"));
  EXPECT_EQ(streamStates(), "----");
  EXPECT_FALSE(entity_->isConnected());
}

TEST_F(PairingTest, ReportsASilentEntity) {
  network_.setConnected("device", false);
  EXPECT_FALSE(entity_->connectRemoteInputStreamWithIndex(0, false, false));
  EXPECT_EQ(log_.count("Trying to read RX state for 0x0011223344556677:0x0000 failed with error 0xe00002d6"), 1);
  EXPECT_EQ(log_.count("Trying to connect RX for 0x0011223344556677:0x0000 failed with error 0xe00002d6"), 1);
}

TEST_F(PairingTest, ARefusedCommandFailsAtOnceAndItsLateCompletionDoesNothing) {
  {
    DriverFaults faults;
    faults.intercept([](const ServiceHandle&, std::uint32_t, Scalars) { return KSReturn::NoResources; });
    const auto before = clock_.elapsed();
    EXPECT_FALSE(entity_->connectAllStreams());
    EXPECT_FALSE(entity_->clearAllConnections());
    EXPECT_LT(clock_.elapsed() - before, std::chrono::milliseconds(200)) << "the shortest ACMP timeout";
  }
  EXPECT_THAT(finish(), IsEmpty());
  EXPECT_EQ(log_.count("Trying to"), 0);
}

TEST_F(PairingTest, NamesTheRemoteEntityAsItAdvertisesItself) {
  entity_->remoteModel()->setEntityID(0x0BAD);
  EXPECT_TRUE(entity_->connectAllStreams());
  EXPECT_EQ(streamStates(), "rrrr");
}

TEST_F(PairingTest, ClearingEndsBothDirections) {
  ASSERT_TRUE(entity_->connectAllStreams());
  EXPECT_TRUE(entity_->clearAllConnections());
  EXPECT_EQ(streamStates(), "----");
}

}  // namespace
}  // namespace kelvane::test

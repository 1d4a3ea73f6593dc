#include "kelvane/controller/unsolicited_responses.h"

#include "kelvane/model/model.h"
#include "kelvane/platform/eui64.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using enum DescriptorType;
using testing::ElementsAre;
using Change = std::function<void(ScriptedEntity::AEM&)>;

class Listener : public AVBAVDECCController {
 public:
  Listener(Key key, Events& events) : AVBAVDECCController(key), events_(events) {}

 private:
  void controllerRequestToChangeEntityToConfiguration(const Handle&, std::uint16_t configuration,
                                                      std::uint64_t target) override {
    events_.add(formatted("configuration %d for %" PRIx64, configuration, target));
  }
  void controllerRequestToChangeEntityAudioUnitWithIndex(const Handle&, std::uint16_t index,
                                                         const AVB17221AEMSamplingRate& rate, std::uint64_t) override {
    events_.add(formatted("unit %d at %u", index, rate.baseFrequency()));
  }
  bool handleIdentifyUnsolicitedResponse(const Response&, const Handle&) override {
    events_.add("identify");
    return true;
  }
  bool handleUnexpectedUnsolicitedResponse(const Response& response, const Handle&) override {
    events_.add(formatted("unexpected %d", std::to_underlying(response.commandType())));
    return true;
  }

  Events& events_;
};

struct Report {
  std::uint16_t type;
  const char* payload;
};

// One of each kind that changes the model, each with the least payload that it may have.
constexpr Report kChanges[] = {
    {8, "0006 0000 00a0040840000800"},
    {10, "0015 0000 00000006 0403 0004 03200258"},
    {16, "0002 0000 0000 0000 41*64"},
    {18, "ff00000000000001"},
    {20, "0002 0000 00017700"},
    {20, "0015 0000 0000003c"},
    {20, "0016 0000 00000014"},
    {22, "0024 0000 0001 0000"},
    {24, "001a 0001 fffa"},
    {6, "0000 0000"},
};

class UnsolicitedResponsesTest : public ControllerTest {
 protected:
  UnsolicitedResponsesTest() {
    start<Listener>(events_);
    enumerate();
    entity_->entityModel()->setCurrentConfiguration(1);
    entity_->registerForUnsolicitedNotificationsWithCompletionHandler({});
    clock_.settle();
  }

  // Whether the cached model is any different afterwards.
  bool notify(const Report& report, const Change& change = {}) {
    const auto before = copyOf(*entity_->entityModel());
    peer_.notify(static_cast<AEMCommandType>(report.type), hex(report.payload), change);
    clock_.settle();
    return *entity_->entityModel() != *before;
  }

  static void asRequest(ScriptedEntity::AEM& message) { message.setControllerRequest(true); }
};

TEST_F(UnsolicitedResponsesTest, ChangesReachTheCachedModel) {
  const auto control = cached<AVB17221AEMControl>(Control, 1);
  control->setUnknownValue(true);
  for (const auto& change : kChanges) notify(change);

  EXPECT_EQ(cached<AVB17221AEMStream>(StreamOutput)->currentFormat()->streamFormat(), kAM824Format96kHz);
  const auto cluster = cached<AVB17221AEMVideoCluster>(VideoCluster);
  EXPECT_EQ(cluster->currentFormatSpecific()->formatSpecific(), 6);
  EXPECT_EQ(cluster->currentAspectRatio()->aspectRatio(), 0x0403);
  EXPECT_EQ(cluster->currentColorSpace(), 4);
  EXPECT_EQ(cluster->currentVideoSize()->videoSize(), 0x03200258);
  EXPECT_EQ(cluster->currentSamplingRate()->baseFrequency(), 60);
  EXPECT_EQ(cached<AVB17221AEMAudioUnit>(AudioUnit, 0, 0)->objectName(), std::string(64, 'A'));
  EXPECT_EQ(entity_->entityModel()->associationID(), 0xff00000000000001);
  EXPECT_EQ(cached<AVB17221AEMAudioUnit>(AudioUnit)->currentSamplingRate().baseFrequency(), 96000);
  EXPECT_EQ(cached<AVB17221AEMSensorCluster>(SensorCluster)->currentSamplingRate()->baseFrequency(), 20);
  EXPECT_EQ(cached<AVB17221AEMClockDomain>(ClockDomain)->clockSourceIndex(), 1);
  EXPECT_EQ(control->value()->currentValueData(), hex("fffa"));
  EXPECT_TRUE(control->isUnknownValue());
  EXPECT_EQ(entity_->entityModel()->currentConfiguration(), 0);
}

TEST_F(UnsolicitedResponsesTest, NothingChangesForAFailureAShortPayloadAnotherSenderOrASolicitedResponse) {
  const Change spoilers[] = {
      [](auto& message) { message.setStatus(AECPStatus::BadArguments); },
      [](auto& message) {
        const Bytes& payload = message.commandSpecificData();
        message.setCommandSpecificData({payload.begin(), payload.end() - 1});
      },
      [](auto& message) { message.setTargetEntityID(1); },
      [](auto& message) { message.setUnsolicited(false); },
  };
  for (const auto& change : kChanges) {
    for (const auto& spoil : spoilers)
      EXPECT_FALSE(notify(change, spoil)) << change.payload << ", " << &spoil - spoilers;
  }
  // Of a type that the command is not for.
  EXPECT_FALSE(notify({10, "0016 0000 00000006 0403 0004 03200258"}));
  EXPECT_FALSE(notify({22, "000a 0000 0001 0000"}));
  EXPECT_FALSE(notify({24, "001c 0001 fffa"}));

  entity_->entityModel()->setEntityID(1);
  for (const auto& change : kChanges) EXPECT_FALSE(notify(change)) << change.payload;
}

TEST_F(UnsolicitedResponsesTest, RequestsGoToTheirHooksInsteadOfTheModel) {
  for (const auto& change : kChanges) EXPECT_FALSE(notify(change, asRequest)) << change.payload;
  EXPECT_THAT(events_.take(), ElementsAre("unit 0 at 96000", "configuration 0 for 11223344556677"));
  EXPECT_TRUE(notify({25, "001a 0001 fffa"}, asRequest)) << "GET_CONTROL is never a request";
}

TEST_F(UnsolicitedResponsesTest, ANameMustExistWhereItIsSaidToBe) {
  for (const char* nowhere : {"0002 0000 0001 0001 41*64", "0002 0000 0000 0002 41*64", "000e 0000 0000 0001 41*64",
                              "0001 0001 0000 0001 41*64", "0001 0001 0001 0000 41*64", "0000 0001 0000 0000 41*64",
                              "0000 0000 0000 0001 41*64", "0000 0000 0002 0000 41*64"}) {
    EXPECT_FALSE(notify({16, nowhere})) << nowhere;
  }
  notify({16, "0001 0001 0000 0000 43 00 41*62"});
  notify({16, "0000 0000 0001 0000 47 00*63"});
  EXPECT_EQ(entity_->entityModel()->configurations()[1]->objectName(), "C");
  EXPECT_EQ(entity_->entityModel()->groupName(), "G");
}

TEST_F(UnsolicitedResponsesTest, AConfigurationOutOfRangeLeavesNoneToChange) {
  notify({6, "0000 0002"});
  EXPECT_FALSE(entity_->entityModel()->currentConfigurationObject());
  EXPECT_FALSE(notify({20, "0002 0000 00017700"}));
  entity_->setClockDomainWithIndex(0, 1, noteOutcome());
  EXPECT_THAT(settledEvents(), ElementsAre("status 0"));
  entity_->activeEntity()->setInterfaceIndexValid(true);
  EXPECT_FALSE(entity_->isDirectlyConnected());
}

TEST_F(UnsolicitedResponsesTest, FollowsTheEntitysOwner) {
  notify({0, "00000000 00000000000000ab 0000 0000"});
  notify({0, "80000000 00000000000000ab 0000 0000"}, asRequest);
  EXPECT_TRUE(entity_->acquiredByAnotherController());
  EXPECT_EQ(entity_->acquiredControllerEntityID(), 0xab);

  notify({0, "80000000 00000000000000ab 0000 0000"});
  EXPECT_FALSE(entity_->acquiredByAnotherController());
  EXPECT_EQ(entity_->acquiredControllerEntityID(), AVBNullEUI64);

  notify({0, formatted("00000000 %016" PRIx64 " 0000 0000", controller_->controllerEntityID()).c_str()});
  EXPECT_FALSE(entity_->acquiredByAnotherController());
  EXPECT_EQ(entity_->acquiredControllerEntityID(), controller_->controllerEntityID());
}

TEST_F(UnsolicitedResponsesTest, AFloodDoesNotPileUpBehindAHookThatBlocks) {
  auto identify = ScriptedEntity::AEM::commandMessage();
  identify.setMessageType(AECPMessageType::AEMResponse);
  identify.setUnsolicited(true);
  identify.setCommandType(AEMCommandType::IdentifyNotification);
  identify.setTargetEntityID(kEntityID);
  controller_->entityAccessQueue().sync([&] {
    for (int sent = 0; sent < 20'000; ++sent) controller_->AECPDidReceiveResponse(identify, nullptr);
  });
  EXPECT_EQ(settledEvents().size(), 16'384);

  controller_->AECPDidReceiveResponse(identify, nullptr);
  EXPECT_THAT(settledEvents(), ElementsAre("identify"));
}

TEST_F(UnsolicitedResponsesTest, OtherCommandsOfTheStandardGoToReplaceableHandlers) {
  for (const std::uint16_t type : {38, 73, 74, 75}) notify({type, ""});
  EXPECT_THAT(events_.take(), ElementsAre("identify", "unexpected 74"));
}

}  // namespace
}  // namespace kelvane::test

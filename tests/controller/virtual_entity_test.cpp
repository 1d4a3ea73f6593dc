// Two controllers and a published entity, each on an interface of its own.

#include "examples/audio_entity.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/model/model.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using testing::ElementsAre;

class PublishedEntityTest : public ControllerTest {
 protected:
  static constexpr std::uint64_t kPublishedID = 0xE1;

  PublishedEntityTest() {
    network_.addInterface({.name = "mem1"});
    network_.addInterface({.name = "device"});
    device_ = AVBEthernetInterface::create("device");
    published_ = AVBVirtualEntity::create<example::AudioEntity>(everyTypeEntity(kPublishedID), device_);
    start();
    other_->startInterfaceMatching();
    EXPECT_TRUE(published_->publishEntity());
    clock_.advance(std::chrono::seconds(5));
  }

  ~PublishedEntityTest() override { published_->unpublishEntity(); }

  static std::shared_ptr<AVBAVDECCEntity> enumerated(AVBAVDECCController& controller, const char* interfaceName) {
    auto entity = controller.entityForEntityID(kPublishedID);
    EXPECT_TRUE(entity->makeInterfaceActive(controller.interfaceWithName(interfaceName)));
    entity->enumerate();
    return entity;
  }

  std::shared_ptr<AVBInterface> device_;
  std::shared_ptr<AVBVirtualEntity> published_;
  const std::shared_ptr<AVBAVDECCController> other_ = AVBAVDECCController::create();
};

TEST_F(PublishedEntityTest, EnumeratesByteForByteAcrossTheNetworkAndOnItsOwnInterface) {
  for (const char* interfaceName : {"mem0", "device"}) {
    const auto model = enumerated(*controller_, interfaceName)->entityModel();
    ASSERT_TRUE(model) << interfaceName;
    EXPECT_EQ(wireForms(model), wireForms(published_->entityModel())) << interfaceName;
  }
}

TEST_F(PublishedEntityTest, OneControllersChangesReachTheOtherOnceItHasRegistered) {
  const auto a = enumerated(*controller_, "mem0");
  const auto b = enumerated(*other_, "mem1");
  b->registerForUnsolicitedNotificationsWithCompletionHandler(noteOutcome());
  EXPECT_THAT(settledEvents(), ElementsAre("status 0"));

  EXPECT_TRUE(a->acquire());
  EXPECT_FALSE(b->acquire());
  a->setAudioUnitWithIndex(0, AVB17221AEMSamplingRate(96000), noteOutcome());
  EXPECT_THAT(settledEvents(), ElementsAre("status 0"));
  const auto unit = b->entityModel()->objectOfType<AVB17221AEMAudioUnit>(DescriptorType::AudioUnit, 0, 0);
  EXPECT_EQ(unit->currentSamplingRate().baseFrequency(), 96000);
  EXPECT_EQ(b->acquiredControllerEntityID(), controller_->controllerEntityID());
}

TEST_F(PublishedEntityTest, AnEntityThatIsBothLocalAndRemoteOnAnInterfaceStaysThereUntilBothHaveGone) {
  const auto second = AVBEthernetInterface::create("mem1");
  const auto twin = AVBVirtualEntity::create<example::AudioEntity>(everyTypeEntity(kPublishedID), second);
  ASSERT_TRUE(twin->publishEntity());
  clock_.advance(std::chrono::seconds(1));

  const auto isLocalOn = [&](const char* name) -> std::optional<bool> {
    const auto entity = controller_->entityForEntityID(kPublishedID);
    const auto record = entity ? entity->entityForInterface(controller_->interfaceWithName(name)) : nullptr;
    return record ? std::optional(record->isLocalEntity()) : std::nullopt;
  };

  // The later of the two goes.
  twin->unpublishEntity();
  clock_.settle();
  EXPECT_EQ(isLocalOn("device"), true);
  EXPECT_EQ(isLocalOn("mem1"), false);

  // The earlier goes.
  ASSERT_TRUE(twin->publishEntity());
  clock_.settle();
  published_->unpublishEntity();
  clock_.settle();
  EXPECT_EQ(isLocalOn("device"), false);
  EXPECT_EQ(isLocalOn("mem1"), true);

  twin->unpublishEntity();
  clock_.settle();
  EXPECT_FALSE(controller_->entityForEntityID(kPublishedID));
}

}  // namespace
}  // namespace kelvane::test

#include "kelvane/interface/hardware_interface.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/protocol/entity_discovery.h"
#include "tests/virtual/entity_fixture.h"

namespace kelvane::test {
namespace {

using Publishing = EntityTest;

// A client of the entity sees its hooks, handlers and operations. What the services report, and the IN_PROGRESS
// plumbing, the services and the guard reach through the bases.
template <class Entity>
concept ShowsWhatItHears =
    requires(Entity& entity, const AVB17221AECPMessage& command, const AVBVirtualEntity::AECPService& service) {
      entity.AECPDidReceiveCommand(command, service);
    } || requires(Entity& entity, CNgPTPDomain& clock) { entity.didEndClockGrandmasterChangeForClock(clock); } ||
    requires(Entity& entity, const AVBVirtualEntity::AECPService& service) { entity.didAddAECP(service, nullptr); } ||
    requires(Entity& entity, const AVBMSRPTalkerAttribute& attribute) {
      entity.didRegisterTalkerAttribute(attribute, nullptr);
    } ||
    requires(Entity& entity, const AVB17221AECPAEMMessage& response, const AVBVirtualEntity::AECPService& service) {
      entity.sendInProgressResponse(response, nullptr, service);
    };
static_assert(!ShowsWhatItHears<AVBVirtualEntity>);
static_assert(ShowsWhatItHears<AVB17221AECPClient> && ShowsWhatItHears<CNClockClient> &&
              ShowsWhatItHears<AVBInterfaceDelegate> && ShowsWhatItHears<AVBMSRPTalkerClient>);

CNgPTPDomain& domain() { return CNgPTPManager::sharedgPTPManager().systemDomain(); }

bool hasLinkLayerPort() { return CNgPTPEthernetPort::create("mem0") != nullptr; }

TEST_F(Publishing, AdvertisesTheModelAndFollowsTheGrandmaster) {
  domain().setState({0x0a0b0c0d0e0f0002, 0x0a0b0c0d0e0f0001, {}, {}});
  const auto entity = publish();
  EXPECT_FALSE(entity->publishEntity());
  clock_.advance(1s);
  auto advertisement = frames(0xFA).back();
  std::fill_n(advertisement.begin() + 36, 4, 0);  // The available index.
  EXPECT_EQ(advertisement, hex("fa 00 4038 00000000000000e1 0200000000000042 00000508 0001 4001 0001 4801 00000000"
                               "00000000 0a0b0c0d0e0f0001 00*20"));
  EXPECT_EQ(entity->entityModel()->configurations()[0]->avbInterfaces()[0]->clockIdentity(), 0x0a0b0c0d0e0f0002U);

  domain().setGrandmasterIdentity(0x99);
  clock_.advance(20s);
  EXPECT_EQ(frames(0xFA).back().at(47), 0x99);
  EXPECT_GT(entity->entityModel()->availableIndex(), 1U);
  EXPECT_EQ(entity->entityModel()->availableIndex(), entity->publishedEntity()->availableIndex());

  entity->unpublishEntity();
  clock_.settle();
  EXPECT_EQ(frames(0xFA).at(0).at(1), 1);
  send(kA, 0x07);
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Publishing, AdvertisesANewAssociationIDAtOnce) {
  auto original = model();
  original->setAssociationIDSupported(true);
  const auto entity = publish(original);
  tap_->take();

  // The association ID, and the capability that says that it is valid.
  const auto advertised = [](ByteView advertisement) {
    return std::pair(toBytes(advertisement.subspan(20, 4)), toBytes(advertisement.subspan(56, 8)));
  };
  for (const auto& [associationID, capabilities] : {std::pair("8102030405060708", "00000568"),
                                                    {"0000000000000000", "00000528"},
                                                    {"8102030405060708", "00000568"}}) {
    send(kA, 0x12, associationID);
    const auto advertisements = frames(0xFA);
    ASSERT_EQ(advertisements.size(), 1U) << associationID;
    EXPECT_EQ(advertised(advertisements[0]), std::pair(hex(capabilities), hex(associationID)));
  }

  entity->unpublishEntity();
  ASSERT_TRUE(entity->publishEntity());
  clock_.settle();
  EXPECT_EQ(advertised(frames(0xFA).back()), std::pair(hex("00000568"), hex("8102030405060708")));
}

TEST_F(Publishing, AFailureUndoesOnlyItsOwnRegistrations) {
  const auto entity = AVBVirtualEntity::create(model(), interface_);
  ASSERT_TRUE(interface_->entityDiscovery()->addLocalEntity(*entity->publishedEntity()));
  EXPECT_FALSE(entity->publishEntity());
  EXPECT_FALSE(entity->isPublished());
  ASSERT_TRUE(interface_->entityDiscovery()->removeLocalEntity(kEntityID));

  publish();
  EXPECT_FALSE(entity->publishEntity());
  entity->unpublishEntity();
  EXPECT_EQ(ask(kA, 0x07).status, 0);

  EXPECT_FALSE(AVBVirtualEntity::create(nullptr, interface_));
  EXPECT_FALSE(AVBVirtualEntity::create(model(), nullptr));
}

TEST_F(Publishing, TheInterfaceHoldsAPublishedEntity) {
  const std::weak_ptr entity = publish();
  EXPECT_EQ(ask(kA, 0x07).status, 0);
  EXPECT_TRUE(hasLinkLayerPort());

  interface_.reset();
  clock_.advance(1s);
  EXPECT_TRUE(entity.expired());
  EXPECT_FALSE(hasLinkLayerPort());
}

TEST_F(Publishing, AnEntityOnAnAbsentInterfaceGivesBackItsOwnPortRequestAndNoOther) {
  EXPECT_FALSE(domain().addLinkLayerPortOnInterfaceNamed("mem1"));
  const auto absent = AVBEthernetInterface::create("mem1");
  EXPECT_TRUE(AVBVirtualEntity::create(model(), absent));

  addInterface("mem1");
  EXPECT_TRUE(CNgPTPEthernetPort::create("mem1"));
  EXPECT_TRUE(domain().removeLinkLayerPortFromInterfaceNamed("mem1"));
  EXPECT_FALSE(CNgPTPEthernetPort::create("mem1"));
}

TEST_F(Publishing, AnEntityMayEndItselfInAHook) {
  class Quitter : public AVBVirtualEntity {
   public:
    using AVBVirtualEntity::AVBVirtualEntity;
    AECPStatus setConfigurationTo(std::uint16_t) override {
      unpublishEntity();
      return AECPStatus::Success;
    }
  };
  const std::weak_ptr entity = publish<Quitter>();
  EXPECT_EQ(ask(kA, 0x06, "0000 0000").status, 0);
  EXPECT_TRUE(entity.expired());
}

TEST_F(Publishing, StreamsAreMadeOnDemandAndDescribed) {
  const auto device = AVBVirtualEntity::create<Device>(model(), interface_);
  EXPECT_EQ(device->debugInfoDictionary(),
            Plist(Plist::Dictionary{
                {"AcquiredEntityID", 0}, {"InputStreams", Plist::Array()}, {"OutputStreams", Plist::Array()}}));

  const auto stream = std::static_pointer_cast<TestStream>(device->outputStreamForUniqueID(9));
  EXPECT_EQ(device->outputStreamForUniqueID(9), stream);
  EXPECT_EQ(stream->calculations, 1);
  EXPECT_EQ(stream->virtualEntity(), device);
  EXPECT_FALSE(device->hasInputStreamForUniqueID(9));

  stream->setDestinationMAC(AVBMACAddress::fromInteger(0x91E0F000FE01));
  device->localAcquireEntityWithControllerEntityID(kA, AVBMACAddress::fromInteger(0x0A));
  const Plist info = device->debugInfoDictionary();
  EXPECT_EQ(info["AcquiredMACAddress"], "00:00:00:00:00:0a");
  EXPECT_EQ(info["OutputStreams"].at(0), Plist(Plist::Dictionary{{"StreamID", 0x5109},
                                                                 {"DestinationMAC", "91:e0:f0:00:fe:01"},
                                                                 {"ACMPFlags", 0},
                                                                 {"VLANID", 0},
                                                                 {"Connected", false},
                                                                 {"StreamingWait", false},
                                                                 {"ListenerReady", false}}));

  device->removeOutputStreamForUniqueID(9);
  EXPECT_NE(device->outputStreamForUniqueID(9), stream);
}

TEST(VirtualStream, ItsBandwidthDoesNotOverflow) {
  struct Widest : AVBVirtualStream {
    using AVBVirtualStream::AVBVirtualStream;
    std::uint16_t maximumFrameSize() const override { return 65535; }
    std::uint16_t maximumIntervalFrames() const override { return 65535; }
  };
  EXPECT_EQ(AVBVirtualStream(0).maximumBandwidth(), 1'536'000U);
  EXPECT_EQ(Widest(0).maximumBandwidth(), 274'970'180'160'000U);
  EXPECT_FALSE(AVBVirtualStream(0).registerMSRPTalker());
}

}  // namespace
}  // namespace kelvane::test

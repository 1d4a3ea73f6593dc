/*
 * Tests two ways in which a handle reads from its entity: memory fetched in blocks, and
 * descriptors that tell whether the entity is the direct link partner. The memory tests give the
 * peer known bytes, start a read and compare the completion with the blocks that were requested.
 * The connection tests build raw descriptors whose clock identity and port are compared with those
 * of the local port's partner. Counting the commands shows when a search stops and when the cached
 * model is used instead.
 */
#include <numeric>

#include "kelvane/model/model.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using enum DescriptorType;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::SizeIs;
using TLVs = std::vector<AVB17221AECPAddressAccessTLV>;

class MemoryReadTest : public ControllerTest {
 protected:
  MemoryReadTest() {
    // The values repeat after 256 bytes, which is no divisor of the block size 502, so blocks
    // joined in the wrong order would not compare equal.
    std::iota(memory_.begin(), memory_.end(), 0);
    peer_.setMemory(0x1000, memory_);
    start();
    entity_->makeFirstInterfaceActive();
  }

  AVBAVDECCEntity::MemoryHandler completion() {
    return [this](const std::optional<Error>& error, const std::shared_ptr<Bytes>& data) {
      result_ = data;
      // The handler gets an error object even on success, with code 0, so it is read without a
      // check.
      events_.add(formatted("%" PRIx64 " %s", error->code(), data ? "data" : "none"));
    };
  }

  std::vector<std::pair<std::uint64_t, std::size_t>> requests() {
    std::vector<std::pair<std::uint64_t, std::size_t>> blocks;
    for (const auto& command : peer_.takeAddressAccessCommands()) {
      // For a read, the size of the memory data in the command is the number of bytes asked for.
      for (const auto& tlv : command.tlvs()) blocks.emplace_back(tlv.address(), tlv.memoryData().size());
    }
    return blocks;
  }

  Bytes memory_ = Bytes(1200);
  std::shared_ptr<Bytes> result_;
};

TEST_F(MemoryReadTest, ReadsAnObjectInChunks) {
  AVB17221AEMMemoryObject object;
  object.setStartAddress(0x1000);
  object.setLength(1200);
  entity_->readMemoryObject(object, completion());
  ASSERT_THAT(settledEvents(), ElementsAre("0 data"));
  EXPECT_EQ(*result_, memory_);
  // Blocks hold at most 502 bytes: 1200 is 502 + 502 + 196, and each address is the one before
  // plus 502, or 0x1f6.
  EXPECT_THAT(requests(), ElementsAre(Pair(0x1000, 502), Pair(0x11f6, 502), Pair(0x13ec, 196)));

  object.setLength(0);
  entity_->readMemoryObject(object, completion());
  ASSERT_THAT(settledEvents(), ElementsAre("0 data"));
  EXPECT_THAT(*result_, IsEmpty());
  // A length of zero still costs one request, and the result is empty data rather than none.
  EXPECT_THAT(requests(), ElementsAre(Pair(0x1000, 0)));
}

TEST_F(MemoryReadTest, AHugeLengthEndsWhereThePeersMemoryDoes) {
  // The three bytes already there must survive, because blocks are appended to the caller's
  // buffer.
  const auto data = std::make_shared<Bytes>(3);
  entity_->addressAccessReadAtAddress(0x1000, std::uint64_t{1} << 62, data, completion());
  EXPECT_THAT(settledEvents(), ElementsAre("4 none"));
  // The peer has 1200 bytes, so the third block, which would end at 1506, fails. The two blocks
  // before it stay in the buffer although the handler gets no data.
  EXPECT_THAT(*data, SizeIs(3 + 2 * 502));
}

TEST_F(MemoryReadTest, RefusesARangeThatWraps) {
  // The range starts 16 bytes below the end of the address space, so 17 bytes would wrap to
  // address 0. It is refused before anything is sent, while exactly 16 bytes are allowed.
  entity_->addressAccessReadAtAddress(0xffff'ffff'ffff'fff0, 17, nullptr, completion());
  EXPECT_THAT(settledEvents(), ElementsAre("e00002c2 none"));
  EXPECT_THAT(requests(), IsEmpty());

  peer_.setMemory(0xffff'ffff'ffff'fff0, Bytes(16));
  entity_->addressAccessReadAtAddress(0xffff'ffff'ffff'fff0, 16, nullptr, completion());
  EXPECT_THAT(settledEvents(), ElementsAre("0 data"));
}

TEST_F(MemoryReadTest, FailsUnlessTheResponseIsTheBlockAskedFor) {
  const auto block = [](std::uint64_t address, std::size_t size) {
    return AVB17221AECPAddressAccessTLV(AddressAccessMode::Read, address, Bytes(size));
  };
  // In turn: a wrong address, one byte too few, one too many, and a second block that nobody asked
  // for.
  for (const TLVs& tlvs : {TLVs{block(0x1001, 8)}, TLVs{block(0x1000, 7)}, TLVs{block(0x1000, 9)},
                           TLVs{block(0x1000, 8), block(0x1008, 8)}}) {
    peer_.onAddressAccess([tlvs](const auto&, auto& response) {
      response.setTlvs(tlvs);
      return true;
    });
    entity_->addressAccessReadAtAddress(0x1000, 8, nullptr, completion());
    EXPECT_THAT(settledEvents(), ElementsAre("e00002bc none"));
  }
}

TEST_F(MemoryReadTest, CompletesWhenThereIsNoAnswerOrNoWayToAsk) {
  peer_.setSilent(true);
  entity_->addressAccessReadAtAddress(0x1000, 8, nullptr, completion());
  clock_.advance(1s);
  // Without an active interface nothing can be sent, yet the read still runs its handler, unlike
  // the commands that only return false.
  entity_->setActiveInterface(nullptr);
  entity_->addressAccessReadAtAddress(0x1000, 8, nullptr, completion());
  EXPECT_THAT(settledEvents(), ElementsAre("e00002d6 none", "e00002bc none"));
}

// The link partner is port 7 of clock 0xC10C.
class DirectConnectionTest : public ControllerTest {
 protected:
  DirectConnectionTest() {
    start();
    entity_->makeFirstInterfaceActive();
    CNgPTPManager::sharedgPTPManager().systemDomain().setPortState(
        "mem0", {.remoteClockIdentity = 0xC10C, .remotePortNumber = 7});
    // The last two bytes of the entity descriptor give the current configuration, here 1.
    peer_.setDescriptor(0, Entity, 0, hex("00*310 0001"));
    // Two pairs of type and count follow at offset 0x4a, which is 74, the size of the fixed part.
    // The second pair announces three interfaces of type 9.
    setCounts("0002 004a  0002 0001  0009 0003");
    // Only interface 1 matches the link partner in both values: interface 0 has port 6, and
    // interface 2 has another clock.
    peer_.setDescriptor(1, AVBInterface, 0, hex("0009 0000 00*74 000000000000c10c 00*10 0006"));
    peer_.setDescriptor(1, AVBInterface, 1, hex("0009 0001 00*74 000000000000c10c 00*10 0007"));
    peer_.setDescriptor(1, AVBInterface, 2, hex("0009 0002 00*74 000000000000c10d 00*10 0007"));
  }

  void setCounts(const std::string& counts) {
    peer_.setDescriptor(0, Configuration, 1, hex("0001 0001 00*66 " + counts));
  }
};

TEST_F(DirectConnectionTest, SearchesTheInterfacesOfTheCurrentConfiguration) {
  EXPECT_TRUE(entity_->isDirectlyConnected());
  // The four commands read the entity, its configuration and interfaces 0 and 1. The match ends
  // the search, so interface 2 is never read.
  EXPECT_THAT(peer_.takeAEMCommands(), SizeIs(4));

  EXPECT_FALSE(entity_->localInterfaceMatchesRemoteInterfaceDescriptorWithID(2, 1));
  EXPECT_FALSE(entity_->localInterfaceMatchesRemoteInterfaceDescriptorWithID(3, 1));
  EXPECT_THAT(log_.lines(),
              ElementsAre("localInterfaceMatchesRemoteInterfaceDescriptorWithID: Failed to read descriptor "
                          "type 0x0009 id 0x0000 of configuration 0x0000 from entity 0x0011223344556677 "
                          "with message status 0x02"));
}

TEST_F(DirectConnectionTest, UsesTheAdvertisedInterfaceIndexAndTheCacheWhenItCan) {
  entity_->activeEntity()->setInterfaceIndexValid(true);
  entity_->activeEntity()->setInterfaceIndex(1);
  model_->setCurrentConfiguration(1);
  entity_->setEntityModel(model_);
  EXPECT_TRUE(entity_->isDirectlyConnected());
  // The cached model gives the current configuration and the advertisement the index, so only the
  // descriptor of interface 1 has to be read.
  EXPECT_THAT(peer_.takeAEMCommands(), SizeIs(1));

  // Interface 0 is in the cached model. Its values decide the answer both before and after they
  // are changed, and no command is sent.
  entity_->activeEntity()->setInterfaceIndex(0);
  EXPECT_FALSE(entity_->isDirectlyConnected());
  cached<AVB17221AEMAVBInterface>(AVBInterface)->setClockIdentity(0xC10C);
  cached<AVB17221AEMAVBInterface>(AVBInterface)->setPortNumber(7);
  EXPECT_TRUE(entity_->isDirectlyConnected());
  EXPECT_THAT(peer_.takeAEMCommands(), IsEmpty());
}

TEST_F(DirectConnectionTest, CountsOnlyWhatTheDescriptorHoldsWhereItBelongs) {
  // In turn: an offset that is not the end of the fixed part, an interface pair beyond the stated
  // count, a list that breaks off inside a pair, and a descriptor without an offset. Each counts
  // as no interfaces.
  for (const char* counts : {"0001 004e  0009 0003  0009 0003", "0001 004a  0002 0001  0009 0003",
                             "ffff 004a  0002 0001  0009 01", "0001"}) {
    setCounts(counts);
    EXPECT_EQ(entity_->numberOfAVBInterfacesFromConfigurationID(1), 0) << counts;
  }
}

TEST_F(DirectConnectionTest, StopsProbingAtTheFirstTimeout) {
  setCounts("0001 004a  0009 ffff");
  // Byte 5 is the low byte of the descriptor type in a read command, so reads of interfaces stay
  // unanswered while the others succeed.
  peer_.onAEM([](const auto& command, auto&) { return command.commandSpecificData()[5] != 0x09; });
  EXPECT_FALSE(entity_->isDirectlyConnected());
  // The entity, the configuration and one probe with its repeat make four. Going on after the
  // timeout would mean up to 65535 probes.
  EXPECT_THAT(peer_.takeAEMCommands(), SizeIs(4));  // The probe is sent twice.
}

}  // namespace
}  // namespace kelvane::test

#include "kelvane/interface/stream.h"

#include <algorithm>

#include <gmock/gmock.h>

#include "kelvane/interface/hardware_interface.h"
#include "kelvane/interface/iidc_framlet_stream.h"
#include "kelvane/interface/maap.h"
#include "kelvane/interface/msrp_listener.h"
#include "kelvane/interface/msrp_talker.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/platform/semaphore.h"
#include "kelvane/platform/surface.h"
#include "tests/support/capture.h"
#include "tests/support/hex.h"

namespace kelvane::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

constexpr std::uint64_t kStreamID = 0x02000000000A0001;
constexpr auto kStreamAddress = AVBMACAddress::fromInteger(0x91E0F0001234);

std::shared_ptr<AVBInterface> openInterface(const char* name) {
  enableAVMode(name);
  return AVBEthernetInterface::create(name);
}

class Reservations final : public AVBMSRPTalkerClient, public AVBMSRPListenerClient {
 public:
  Semaphore talkerRegistered;
  Semaphore listenerReady;

 private:
  void didRegisterTalkerAttribute(const AVBMSRPTalkerAttribute&, const std::shared_ptr<AVBMSRPTalker>&) override {
    talkerRegistered.signal();
  }
  void didDeregisterTalkerStreamID(std::uint64_t, const std::shared_ptr<AVBMSRPTalker>&) override {}
  void didRegisterListenerStreamID(std::uint64_t, AVBMSRPListenerDeclaration event) override {
    if (event == AVBMSRPListenerDeclaration::Ready) listenerReady.signal();
  }
};

// Two packets of AAF: 48 kHz, two channels of 32 bits, six frames each.
void sendAudio(AVBInterfaceStreamingManager& manager) {
  manager.createUserSpaceOutputStreamWithID(kStreamID, 2, 3, kStreamAddress, 2, 24, 48, 17'088'000).value();
  const auto stream = AVBOutputStream::create(kStreamID, kStreamAddress, 2, 3, Wire::kInterfaceA);
  std::ranges::copy(hex("02 81 00 00 02000000000a0001 00001000 02 50 02 20 0030 0000"
                        "02 81 01 00 02000000000a0001 00002000 02 50 02 20 0030 0000"),
                    stream->streamHeaderAddress());
  std::ranges::copy(hex("a1*48 b2*48"), stream->streamPayloadAddress());
  stream->streamDescriptors()[0] = {0, 24, 0, 48};
  stream->streamDescriptors()[1] = {24, 24, 48, 48};
  stream->startStreaming().value();
  stream->updatePacketsFromInfoStartingAt(0, 1).value();
}

void sendVideo(AVBInterfaceStreamingManager& manager) {
  manager.createIIDCFramletOutputStreamWithID(kStreamID + 1, 2, 3, kStreamAddress, 30, 2000, 1476, 1'000'000).value();
  const auto stream = AVBIIDCFramletOutputStream::create(kStreamID + 1, Wire::kInterfaceA);
  stream->startStreaming().value();
  stream->sendFramlet(Surface::create(2000)->identifier(), 0x3000).value();
}

const Peer kTalker("stream talker", [](const Arguments&) {
  const auto interface = openInterface(Wire::kInterfaceA);
  const auto address = AVBMAAPMACAddress::randomMAAPMACAddressWithSuggestedMAC(kStreamAddress, interface).value();
  const auto reservations = std::make_shared<Reservations>();
  interface->msrpListener()->addClient(reservations);
  interface->msrpTalker()->registerStreamID(kStreamID, address, 2, 224, 1, 3, 1, 125'000);
  reservations->listenerReady.wait();
  sendAudio(*interface->streamingManager());
  sendVideo(*interface->streamingManager());
  say("sent");
  hear();
  return 0;
});

const Peer kListener("stream listener", [](const Arguments&) {
  const auto interface = openInterface(Wire::kInterfaceB);
  const auto reservations = std::make_shared<Reservations>();
  interface->msrpTalker()->addClient(reservations);
  say("waiting");
  reservations->talkerRegistered.wait();

  interface->streamingManager()->createUserSpaceInputStreamWithID(kStreamID, 2, 3, kStreamAddress, 8, 24, 64).value();
  const auto stream = AVBInputStream::create(kStreamID, Wire::kInterfaceB);
  const auto tell = [&input = *stream](KSReturn, Scalars run) {
    for (const auto& packet : input.streamDescriptors().subspan(run[0], run[1])) {
      say("%u bytes of %02x", packet.payloadLength, input.streamPayloadAddress()[packet.payloadOffset]);
    }
  };
  stream->registerAsyncCallback(tell).value();
  stream->startStreaming().value();
  interface->msrpListener()->registerStreamID(kStreamID);

  hear();
  const auto contested = AVBMAAPMACAddress::randomMAAPMACAddressWithSuggestedMAC(kStreamAddress, interface).value();
  say(contested == kStreamAddress ? "the same address" : "another address");
  hear();
  return 0;
});

// Whether a frame is the MSRP or MVRP one whose first vector has a leave-all.
bool isLeaveAll(ByteView frame, std::uint16_t etherType, std::size_t vectorOffset) {
  ByteReader reader(frame);
  reader.seek(12);
  return reader.u16() == etherType && (frame[vectorOffset] & 0x20) != 0;
}

using StreamsOnAWire = WireTest;

TEST_F(StreamsOnAWire, AreReservedSentAndUnderstoodByAnAnalyser) {
  const Wire wire;
  Capture capture(wire.b, Wire::kInterfaceB);
  ChildProcess listener = kListener.start(wire.b);
  ASSERT_EQ(listener.readLine(), "waiting");
  ChildProcess talker = kTalker.start(wire.a);
  ASSERT_EQ(talker.readLine(), "sent");
  EXPECT_EQ(listener.readLine(), "48 bytes of a1");
  EXPECT_EQ(listener.readLine(), "48 bytes of b2");
  listener.writeLine("ask for the talker's address");
  EXPECT_EQ(listener.readLine(), "another address");
  ASSERT_TRUE(capture.waitFor([](ByteView frame) { return isLeaveAll(frame, 0x22EA, 19); }));
  ASSERT_TRUE(capture.waitFor([](ByteView frame) { return isLeaveAll(frame, 0x88F5, 17); }));
  EXPECT_EQ(talker.finish(), 0);
  EXPECT_EQ(listener.finish(), 0);

  EXPECT_THAT(capture.malformed(), IsEmpty());
  EXPECT_THAT(capture.decode("maap", {"eth.dst", "maap.message_type", "maap.req_start_addr", "maap.req_count",
                                      "maap.conflict_count"}),
              IsSupersetOf({"91:e0:f0:00:ff:00 0x01 91:e0:f0:00:12:34 0x0001 0x0000",
                            "91:e0:f0:00:ff:00 0x03 91:e0:f0:00:12:34 0x0001 0x0000",
                            "02:00:00:00:00:0b 0x02 91:e0:f0:00:12:34 0x0001 0x0001"}));
  EXPECT_THAT(
      capture.decode("mrp-msrp.stream_da", {"eth.dst", "mrp-msrp.stream_id", "mrp-msrp.stream_da", "mrp-msrp.vlan_id",
                                            "mrp-msrp.tspec_max_frame_size", "mrp-msrp.tspec_max_interval_frames",
                                            "mrp-msrp.priority", "mrp-msrp.rank", "mrp-msrp.accumulated_latency"}),
      Contains("01:80:c2:00:00:0e 0x02000000000a0001 91:e0:f0:00:12:34 0x0002 224 1 3 1 125000"));
  EXPECT_THAT(
      capture.decode("mrp-msrp.four_packed_event", {"eth.src", "mrp-msrp.stream_id", "mrp-msrp.four_packed_event"}),
      Contains("02:00:00:00:00:0b 0x02000000000a0001 2"));
  EXPECT_THAT(capture.decode("mrp-msrp.sr_class_id", {"mrp-msrp.sr_class_id", "mrp-msrp.sr_class_priority",
                                                      "mrp-msrp.sr_class_vid", "mrp-msrp.number_of_values"}),
              Contains("5 2 2 2"));
  EXPECT_THAT(capture.decode("mrp-mvrp", {"eth.dst", "mrp-mvrp.vid", "mrp-mvrp.three_packed_event"}),
              IsSupersetOf({"01:80:c2:00:00:21 2 1", "01:80:c2:00:00:21 2 5"}));
  EXPECT_THAT(
      capture.decode("aaf",
                     {"eth.dst", "vlan.id", "vlan.priority", "aaf.stream_id", "aaf.seqnum", "aaf.stream_data_len"}),
      ElementsAre("91:e0:f0:00:12:34 2 3 0x02000000000a0001 0 48", "91:e0:f0:00:12:34 2 3 0x02000000000a0001 1 48"));
  EXPECT_THAT(capture.decode("iec61883", {"iec61883.stream_id", "iec61883.avtp_timestamp", "iec61883.stream_data_len",
                                          "iec61883.channel", "iec61883.sy"}),
              ElementsAre("0x02000000000a0002 0x00003000 1476 31 0x01", "0x02000000000a0002 0x00000000 524 31 0x00"));
}

}  // namespace
}  // namespace kelvane::test

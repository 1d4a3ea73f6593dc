/*
 * Drives streams from creation in the driver to frames on the wire and back into a listener's
 * ring. A manager first creates a stream under an ID, then a client object opens it and shares its
 * header, payload and descriptor memory. A sender fills those regions and passes a range of
 * packets on; frames reach the second station and the raw tap, and callbacks report runs of
 * packets. The tests also cover index and bandwidth bookkeeping, refused arguments, teardown
 * during callbacks, and surfaces cut into PDUs.
 */
#include "kelvane/interface/stream.h"

#include <algorithm>
#include <atomic>

#include <gmock/gmock.h>

#include "kelvane/interface/iidc_framlet_stream.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/platform/semaphore.h"
#include "kelvane/platform/surface.h"
#include "tests/interface/two_stations.h"
#include "tests/support/log_capture.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Destination, source, VLAN tag and EtherType. The tag 6002 is priority 3 shifted left by 13 bits
// (0x6000) plus VLAN 2, matching the 2 and 3 passed when streams are created.
const std::string kTagged = "91e0f0001234 020000123456 8100 6002 22f0";
// Twelve bytes, the last eight being the stream ID by which a listener picks out its frames.
const std::string kHeader = "02 80 00 00 0200001234560001";

// Rings of four packets, each with twelve bytes of header and four of payload.
class Streams : public TwoStations {
 protected:
  // Creates the stream in the driver, then opens it, but leaves it stopped; tests that send must
  // start it themselves.
  std::shared_ptr<AVBOutputStream> openOutput() {
    EXPECT_TRUE(manager_->createUserSpaceOutputStreamWithID(kStreamID, 2, 3, kStreamAddress, 4, 12, 4, 17'088'000));
    return AVBOutputStream::create(kStreamID, kStreamAddress, 2, 3, "mem0");
  }

  // Works on the second station, so that frames really cross the segment, and returns a stream
  // that is already started.
  std::shared_ptr<AVBInputStream> openInput() {
    EXPECT_TRUE(b_->streamingManager()->createUserSpaceInputStreamWithID(kStreamID, 2, 3, kStreamAddress, 4, 12, 4));
    auto stream = AVBInputStream::create(kStreamID, "mem1");
    EXPECT_TRUE(stream->startStreaming());
    return stream;
  }

  // Writes one ring slot and points its descriptor there: index 2 has its header at offset 24 and
  // its payload at 8. The index must be below 4, as nothing here checks it.
  static void fill(AVBOutputStream& stream, std::uint32_t index, std::uint32_t sample) {
    std::ranges::copy(hex(kHeader), stream.streamHeaderAddress() + index * 12);
    ByteWriter({stream.streamPayloadAddress() + index * 4, 4}).u32(sample);
    stream.streamDescriptors()[index] = {index * 12, 12, index * 4, 4};
  }

  // Notes each packet reported as "index:sequence:payload", with a mark for a gap before it or a cut behind it.
  AsyncCallback noting(const AVBStream& stream) {
    // Keeps a reference to the stream, which must outlive the callback. `run` holds a first index
    // and a count; the loop does not wrap, so it relies on runs ending at the end of the ring.
    return [this, &stream](KSReturn, Scalars run) {
      for (std::uint64_t index = run[0]; index < run[0] + run[1]; ++index) {
        const auto& packet = stream.streamDescriptors()[index];
        const auto payload =
            ByteReader({stream.streamPayloadAddress() + packet.payloadOffset, packet.payloadLength}).u32();
        noted_.push_back(formatted("%s%" PRIu64 ":%" PRIu64 ":%x%s", packet.followsGap ? "!" : "", index,
                                   packet.sequence, payload, packet.truncated ? "+" : ""));
      }
    };
  }

  // Reads the figure that the driver publishes, not what the client object believes.
  std::uint64_t allocatedBandwidth() const {
    const Plist manager = AVBInterfaceStreamingManager::ksregMatchingDictionaryForInterfaceName("mem0");
    return findService(manager).property("LinkAllocatedBandwidth").numberOr<std::uint64_t>();
  }

  std::shared_ptr<AVBInterfaceStreamingManager> manager_ = a_->streamingManager();
  std::vector<std::string> noted_;
};

TEST_F(Streams, IndexesAreUniqueAndMakeStreamIDs) {
  // The ID is the station's 48-bit address followed by the 16-bit index.
  EXPECT_EQ(manager_->streamIDForStreamIndex(1), 0x0200001234560001u);
  for (int index = 0; index <= 0xFFFF; ++index) ASSERT_EQ(manager_->nextAvailableStreamIndex().value(), index);

  const LogCapture log;
  // All 65536 indexes are out, so the next request has nothing to give. Once 7 is released it is
  // the sole free one and must come back.
  EXPECT_TRUE(failsWith(manager_->nextAvailableStreamIndex(), KSReturn::NoResources));
  EXPECT_THAT(log.lines(),
              ElementsAre("AVBInterfaceStreamingManager nextAvailableStreamIndex:error: failed with error 0xe00002be"));
  EXPECT_TRUE(manager_->releaseStreamIndex(7));
  EXPECT_FALSE(manager_->releaseStreamIndex(7));
  EXPECT_EQ(manager_->nextAvailableStreamIndex().value(), 7);

  const auto addressless = AVBInterface::create("mem1");
  // With no address to put in front, the upper 48 bits are zero and the ID is just the index.
  EXPECT_EQ(addressless->streamingManager()->streamIDForStreamIndex(5), 5u);
}

TEST_F(Streams, BandwidthIsAdmittedUpToThreeQuartersOfTheLink) {
  EXPECT_TRUE(manager_->allocateBandwidth(700'000'000, 1));
  // 700,000,000 plus 50,000,001 is one bit per second above the limit of 750,000,000; two lines
  // below, exactly 50,000,000 fits.
  EXPECT_TRUE(failsWith(manager_->allocateBandwidth(50'000'001, 2), KSReturn::NoResources));
  // Added carelessly, this would wrap around to 699,999,999 and seem to fit.
  EXPECT_FALSE(manager_->allocateBandwidth(UINT64_MAX, 2));
  EXPECT_TRUE(manager_->allocateBandwidth(50'000'000, 2));
  EXPECT_FALSE(manager_->allocateBandwidth(50'000'001, 2));
  EXPECT_EQ(allocatedBandwidth(), 750'000'000u);

  // A stream fits in its own reservation, and in nobody else's.
  EXPECT_FALSE(manager_->createUserSpaceOutputStreamWithID(3, 2, 3, kStreamAddress, 4, 12, 4, 1));
  // The link is fully reserved, but these 600,000,000 are covered by the 700,000,000 that ID 1
  // already holds.
  EXPECT_TRUE(manager_->createUserSpaceOutputStreamWithID(1, 2, 3, kStreamAddress, 4, 12, 4, 600'000'000));
  EXPECT_TRUE(manager_->releaseBandwidthForOutputStream(1));
  EXPECT_FALSE(manager_->releaseBandwidthForOutputStream(1));
  // Giving up the reservation does not free what the existing stream uses: 600,000,000 for stream
  // 1 plus 50,000,000 reserved for ID 2. Destroying the stream leaves only the latter, so
  // 700,000,000 fits again.
  EXPECT_EQ(allocatedBandwidth(), 650'000'000u);
  EXPECT_TRUE(manager_->destroyOutputStreamWithID(1));
  EXPECT_TRUE(manager_->allocateBandwidth(700'000'000, 3));
}

TEST_F(Streams, RefusesStreamsThatMakeNoSense) {
  EXPECT_FALSE(manager_->createUserSpaceInputStreamWithID(1, 2, 3, kStreamAddress, 0, 12, 4));
  // Ring sizes are products of these values, which must not wrap around to something small.
  EXPECT_FALSE(manager_->createUserSpaceInputStreamWithID(1, 2, 3, kStreamAddress, UINT32_MAX, UINT32_MAX, UINT32_MAX));
  // Priority has three bits in the VLAN tag, so 7 is the highest.
  EXPECT_FALSE(manager_->createUserSpaceInputStreamWithID(1, 2, 8, kStreamAddress, 4, 12, 4));
  // One byte too many: the 24 bytes of header in front of each piece of surface data leave 1476 of
  // Ethernet's 1500. The input below is accepted with exactly that.
  EXPECT_FALSE(manager_->createIIDCFramletOutputStreamWithID(1, 2, 3, kStreamAddress, 30, 10'000, 1477, 0));
  EXPECT_FALSE(manager_->destroyInputStreamWithID(1));
  // Unlike an output, an input may be created without an address. Its ID is then taken for the
  // other kind of input as well.
  EXPECT_TRUE(manager_->createIIDCFramletInputStreamWithID(1, 2, 3, std::nullopt, 30, 10'000, 1476));
  EXPECT_FALSE(manager_->createUserSpaceInputStreamWithID(1, 2, 3, kStreamAddress, 4, 12, 4));
  EXPECT_TRUE(manager_->destroyInputStreamWithID(1));
  EXPECT_EQ(manager_->getQueueMbufLaunchTimeOffset(0), 0u);
  EXPECT_FALSE(manager_->getQueuePhysicalLaunchTimeOffset(1));
}

TEST_F(Streams, AnOutputStreamNeedsADestination) {
  const LogCapture log;
  // A missing address and an all-zero one both count as no destination.
  for (const auto& nowhere : {std::optional<AVBMACAddress>(), std::optional(AVBMACAddress::fromInteger(0))}) {
    EXPECT_TRUE(failsWith(manager_->createUserSpaceOutputStreamWithID(kStreamID, 2, 3, nowhere, 4, 12, 4, 0),
                          KSReturn::BadArgument));
    EXPECT_TRUE(failsWith(manager_->createUserSpaceOutputStreamWithID(kStreamID, 0x88B5, 2, 3, nowhere, 4, 12, 4, 0),
                          KSReturn::BadArgument));
    EXPECT_TRUE(failsWith(manager_->createIIDCFramletOutputStreamWithID(kStreamID, 2, 3, nowhere, 30, 1000, 400, 0),
                          KSReturn::BadArgument));
  }
  // Two addresses through two overloads make four messages; the framlet variant has one overload
  // and makes two.
  EXPECT_EQ(log.count("AVBInterfaceStreamingManager createUserSpaceOutputStreamWithID: output stream "
                      "0x0200001234560001 has no destination address"),
            4);
  EXPECT_EQ(log.count("AVBInterfaceStreamingManager createIIDCFramletOutputStreamWithID: output stream "
                      "0x0200001234560001 has no destination address"),
            2);

  // There is no stream to send from, and its ID is still free.
  EXPECT_FALSE(AVBOutputStream::create(kStreamID, AVBMACAddress::fromInteger(0), 2, 3, "mem0"));
  EXPECT_THAT(framesStartingWith(""), IsEmpty());
  EXPECT_TRUE(manager_->createUserSpaceOutputStreamWithID(kStreamID, 2, 3, kStreamAddress, 4, 12, 4, 0));
}

TEST_F(Streams, PacketsLeaveTaggedAndLandInTheListenersRing) {
  const auto output = openOutput();
  const auto input = openInput();
  ASSERT_TRUE(input->registerAsyncCallback(noting(*input)));
  EXPECT_EQ(output->sourceMAC(), AVBMACAddress::fromInteger(0x020000123456));
  EXPECT_EQ(output->numberOfPackets(), 4u);
  EXPECT_EQ(output->streamHeaderSize(), 48u);
  EXPECT_EQ(output->streamPayloadSize(), 16u);

  for (std::uint32_t index = 0; index < 4; ++index) fill(*output, index, 0xa0 + index);
  // Nothing can be sent before the stream is started, even though the ring is filled.
  EXPECT_TRUE(failsWith(output->updatePacketsFromInfoStartingAt(0, 0), KSReturn::NotOpen));
  ASSERT_TRUE(output->startStreaming());
  ASSERT_TRUE(output->updatePacketsFromInfoStartingAt(1, 1));
  // The range names its first and last packet, so 1 to 1 sends one. Tag, header and payload make
  // 34 bytes, and 26 zeros pad the frame to Ethernet's minimum of 60 without checksum.
  EXPECT_THAT(framesStartingWith(""), ElementsAre(hex(kTagged + kHeader + "000000a1 00*26")));
  // A last index below the first wraps around the ring: packets 2, 3, 0 and 1 are sent in that
  // order.
  ASSERT_TRUE(output->updatePacketsFromInfoStartingAt(2, 1));
  clock_.settle();
  // What is cut off is Ethernet's padding.
  EXPECT_THAT(noted_, ElementsAre("0:0:a1+", "1:1:a2+", "2:2:a3+", "3:3:a0+", "0:4:a1+"));
  EXPECT_EQ(toBytes({input->streamHeaderAddress() + 12, 12}), hex(kHeader));

  noted_.clear();
  // Drops the frames of the second update; otherwise the check for silence below would find them.
  tap_->take();
  ASSERT_TRUE(output->registerAsyncCallback(noting(*output)));
  // With output off, packets still complete and are reported, with sequence numbers continuing at
  // 5, but no frame leaves.
  ASSERT_TRUE(output->outputFrames(false));
  ASSERT_TRUE(output->updatePacketsFromInfoStartingAt(3, 0));
  EXPECT_THAT(framesStartingWith(""), IsEmpty());
  EXPECT_THAT(noted_, ElementsAre("3:5:a3", "0:6:a0"));
}

TEST_F(Streams, DescriptorsCannotPointOutsideTheRegions) {
  const auto output = openOutput();
  ASSERT_TRUE(output->startStreaming());
  using Packet = AVBStream::PacketDescriptor;
  // The header region has 48 bytes and the payload region 16. The first two descriptors end one
  // byte too far, at 49 and 17. In the last two, offset plus length would wrap in 32 bits to 1 and
  // 3, so a plain sum would let them through.
  for (const Packet& packet :
       {Packet{37, 12, 0, 4}, Packet{0, 12, 13, 4}, Packet{0, 12, UINT32_MAX, 2}, Packet{4, UINT32_MAX, 0, 4}}) {
    output->streamDescriptors()[0] = packet;
    EXPECT_TRUE(failsWith(output->updatePacketsFromInfoStartingAt(0, 0), KSReturn::BadArgument));
  }
  // Four packets have indexes 0 to 3, so 4 is refused as the end of a range.
  EXPECT_FALSE(output->updatePacketsFromInfoStartingAt(1, 4));
  EXPECT_THAT(framesStartingWith(""), IsEmpty());
}

TEST_F(Streams, AnInputTakesOnlyItsOwnFramesAndOnlyWhileStarted) {
  const auto input = openInput();
  ASSERT_TRUE(input->registerAsyncCallback(noting(*input)));
  // The first four frames each miss in one respect: another stream ID, a header of 11 bytes that
  // breaks off inside the ID, another destination, another EtherType.
  inject(kTagged + "02 80 00 00 0200001234560002 00000001");
  inject(kTagged + "02 80 00 00 02000012345600");
  inject("020000000099 020000123456 22f0" + kHeader + "00000002");
  inject("91e0f0001234 020000123456 88b5" + kHeader + "00000003");
  inject("91e0f0001234 020000123456 22f0" + kHeader + "00000004");  // A bridge may have taken the tag off.
  // A running stream cannot be reset, so it has to be stopped first.
  EXPECT_FALSE(input->resetStream());
  ASSERT_TRUE(input->stopStreaming());
  inject(kTagged + kHeader + "00000005");
  // The reset sends the listener back to slot 0 and sequence 0, which is why frame 6 is noted as
  // "0:0:6".
  ASSERT_TRUE(input->resetStream());
  ASSERT_TRUE(input->startStreaming());
  inject(kTagged + kHeader + "00000006");
  ASSERT_TRUE(input->deregisterAsyncCallback());
  inject(kTagged + kHeader + "00000007");
  EXPECT_THAT(noted_, ElementsAre("0:0:4", "0:0:6"));
}

TEST_F(Streams, AnotherEtherTypeIsMatchedByAddressAlone) {
  ASSERT_TRUE(manager_->createUserSpaceOutputStreamWithID(7, 0x88B5, 9, 5, kStreamAddress, 4, 12, 4, 0));
  // The two sides use different stream IDs, 7 and 8, and the header written by `fill` holds a
  // third, so only the address can match. A payload of 100 bytes has room for the padding too,
  // hence no cut mark below.
  ASSERT_TRUE(b_->streamingManager()->createUserSpaceInputStreamWithID(8, 0x88B5, 9, 5, kStreamAddress, 4, 12, 100));
  const auto output = AVBOutputStream::create(7, kStreamAddress, 9, 5, "mem0");
  const auto input = AVBInputStream::create(8, "mem1");
  ASSERT_TRUE(input->registerAsyncCallback(noting(*input)) && input->startStreaming() && output->startStreaming());
  fill(*output, 0, 0xbeef);
  ASSERT_TRUE(output->updatePacketsFromInfoStartingAt(0, 0));
  // Priority 5 and VLAN 9 give the tag 0xa000 + 9.
  EXPECT_EQ(framesStartingWith("91e0f0001234 020000123456 8100 a009 88b5").size(), 1u);
  EXPECT_THAT(noted_, ElementsAre("0:0:beef"));
}

TEST_F(Streams, PacketsAreNotOverwrittenBeforeTheirCallbackHasReturned) {
  const auto input = openInput();
  ASSERT_TRUE(input->registerAsyncCallback(noting(*input)));
  Semaphore resume;
  // Blocks the queue on which callbacks run, so that reported packets pile up.
  input->notificationsQueue().async([&] { resume.wait(); });
  // Four frames fill the ring; 5 and 6 find no free slot and are dropped, not written over packets
  // still waiting to be reported.
  for (const char* sample : {"1", "2", "3", "4", "5", "6"}) inject(kTagged + kHeader + "0000000" + sample);
  // Restarting does not free the slots either: their callbacks are still pending, so frame 7 is
  // lost as well.
  ASSERT_TRUE(input->stopStreaming() && input->resetStream() && input->startStreaming());
  inject(kTagged + kHeader + "00000007");
  resume.signal();
  clock_.settle();
  inject(kTagged + kHeader + "00000008");
  // Frame 8 gets slot 0 and sequence 0 after the reset, and its gap mark tells of the frames lost
  // before it.
  EXPECT_THAT(noted_, ElementsAre("0:0:1", "1:1:2", "2:2:3", "3:3:4", "!0:0:8"));
}

TEST_F(Streams, ReleaseWaitsForARunningCallbackAndStopsTheRest) {
  auto input = openInput();
  std::atomic<int> returned = 0;
  // The payload address is captured by value because `input` is already being reset when the
  // callback wakes. Reading the payload after the sleep needs the memory to be still mapped, and
  // adds the 1 in the last byte of the first packet.
  ASSERT_TRUE(input->registerAsyncCallback([&, payloads = input->streamPayloadAddress()](KSReturn, Scalars) {
    Clock::sleepFor(1s);
    returned += payloads[3];
  }));
  inject(kTagged + kHeader + "00000001");
  inject(kTagged + kHeader + "00000001");
  // Blocks until the sleeping callback has returned. The second packet's callback is still queued
  // and must never run, or the count would reach 2.
  input.reset();
  EXPECT_EQ(returned, 1);
  clock_.advance(5s);
  EXPECT_EQ(returned, 1);

  // It can be opened again, is cleared, and may be released by its own callback.
  input = AVBInputStream::create(kStreamID, "mem1");
  // The driver's stream outlives its client, so no second creation is needed.
  ASSERT_TRUE(input);
  EXPECT_EQ(toBytes({input->streamPayloadAddress(), 16}), Bytes(16));
  // Here release happens inside the callback, so waiting for running callbacks to finish would
  // wait for itself forever.
  ASSERT_TRUE(input->registerAsyncCallback([&](KSReturn, Scalars) { input.reset(); }));
  ASSERT_TRUE(input->startStreaming());
  inject(kTagged + kHeader + "00000001");
  EXPECT_FALSE(input);
}

TEST_F(Streams, OpeningNeedsThisProcesssStreamAndAllItsMemory) {
  const auto open = [] { return AVBOutputStream::create(kStreamID, kStreamAddress, 2, 3, "mem0"); };
  EXPECT_FALSE(open());
  auto output = openOutput();
  const ServiceHandle service = output->connection().service();
  // One client at a time: a second open is refused until the first is released.
  EXPECT_FALSE(open());
  // The ID exists on this interface, but as an output.
  EXPECT_FALSE(AVBInputStream::create(kStreamID, "mem0"));
  output.reset();

  DriverFaults faults;
  faults.failMappings(true);
  // A failed open must also give up its claim on the stream, or the next one would be refused.
  EXPECT_FALSE(open());
  faults.failMappings(false);
  output = open();
  ASSERT_TRUE(output);
  output.reset();
  // The driver records which process created a stream; with another process ID there, opening is
  // refused.
  faults.setProperty(service, "pid", -1);
  EXPECT_FALSE(open());
}

TEST_F(Streams, OpeningNeedsNoInterfaceName) {
  ASSERT_TRUE(manager_->createUserSpaceOutputStreamWithID(1, 2, 3, kStreamAddress, 4, 12, 4, 0));
  ASSERT_TRUE(manager_->createIIDCFramletOutputStreamWithID(2, 2, 3, kStreamAddress, 30, 1000, 400, 0));
  const auto output = AVBOutputStream::create(1, kStreamAddress, 2, 3, "");
  ASSERT_TRUE(output);
  // An empty name appears in the label as (null), and with no interface there is no source address
  // to report.
  EXPECT_EQ(output->notificationsQueue().label(), "varnuco.Kelvane.AVBOutputStream.0x0000000000000001.(null)");
  EXPECT_FALSE(output->sourceMAC());
  EXPECT_TRUE(AVBIIDCFramletOutputStream::create(2, ""));
}

TEST_F(Streams, ADestroyedStreamKeepsItsMemoryButDoesNothing) {
  const auto output = openOutput();
  const auto input = openInput();
  ASSERT_TRUE(input->registerAsyncCallback(noting(*input)) && output->startStreaming());
  ASSERT_TRUE(manager_->destroyOutputStreamWithID(kStreamID));
  // Writing to the regions must still work after the stream is destroyed, since the client keeps
  // them mapped; only sending reports that the service is gone.
  fill(*output, 0, 1);
  EXPECT_TRUE(failsWith(output->updatePacketsFromInfoStartingAt(0, 0), KSReturn::ServiceGone));

  network_.terminateService("mem1", "KSAVBInterfaceStreamManager");
  inject(kTagged + kHeader + "00000001");
  EXPECT_THAT(noted_, IsEmpty());
  // The ID went away with its manager, so the same stream can be created and opened anew while the
  // old client still exists.
  EXPECT_TRUE(openInput());
}

TEST_F(Streams, ASurfaceLeavesInPDUsOfTheSetLength) {
  ASSERT_TRUE(manager_->createIIDCFramletOutputStreamWithID(kStreamID, 2, 3, kStreamAddress, 30, 1000, 400, 1'000'000));
  const auto stream = AVBIIDCFramletOutputStream::create(kStreamID, "mem0");
  ASSERT_TRUE(stream);
  auto surface = Surface::create(900);
  const std::uint32_t identifier = surface->identifier();
  // Three runs of 24, 24 and 20 bytes make 68; the 44 behind them must not be sent.
  std::ranges::copy(hex("11*24 22*24 33*20 44"), surface->bytes().begin());

  // The surface also has the wrong length here, but a stopped stream is reported first.
  EXPECT_TRUE(failsWith(stream->sendFramlet(identifier, 0), KSReturn::NotOpen));
  ASSERT_TRUE(stream->startStreaming());
  EXPECT_TRUE(failsWith(stream->sendFramlet(identifier, 0), KSReturn::BadArgument));  // Not 1000 bytes long.
  // 401 is one above the 400 that the stream was created with, and a length of zero could never
  // get through the surface.
  EXPECT_FALSE(stream->setSurfaceDataLength(68, 401));
  EXPECT_FALSE(stream->setSurfaceDataLength(68, 0));
  ASSERT_TRUE(stream->setSurfaceDataLength(68, 24));
  ASSERT_TRUE(stream->setPresentationTimeOffset(0x20));
  EXPECT_EQ(stream->getPresentationToDCLOffset(), 0x20u);

  ASSERT_TRUE(stream->sendFramlet(identifier, 0x5'0000'1000));
  // Adding the offset gives 0x500001020, of which the low 32 bits, 00001020, go into the first PDU
  // alone, together with its flags 81 and 1fa1. The third byte counts PDUs, and the length field
  // is 0x18 for 24 bytes and 0x14 for the last 20.
  EXPECT_THAT(framesStartingWith(""),
              ElementsAre(hex(kTagged + "00 81 00 00 0200001234560001 00001020 00000000 0018 1fa1 11*24"),
                          hex(kTagged + "00 80 01 00 0200001234560001 00000000 00000000 0018 1fa0 22*24"),
                          hex(kTagged + "00 80 02 00 0200001234560001 00000000 00000000 0014 1fa0 33*20")));

  ASSERT_TRUE(stream->resetDCLProgram() && stream->setSurfaceDataLength(900, 20) && stream->sendFramlet(identifier, 0));
  const auto frames = framesStartingWith(kTagged);
  // 900 bytes in pieces of 20 make 45 PDUs. Byte 20 is the third one after the 18 bytes of tagged
  // Ethernet header, and it reads 44 because the reset restarted the count at 0; otherwise it
  // would go on from 3.
  ASSERT_EQ(frames.size(), 45u);
  EXPECT_EQ(frames.back()[20], 44);

  ASSERT_TRUE(stream->outputFrames(false) && stream->sendFramlet(identifier, 0));
  EXPECT_THAT(framesStartingWith(""), IsEmpty());
  surface.reset();
  // The stream looks the surface up by identifier at each send and does not keep it alive.
  EXPECT_TRUE(failsWith(stream->sendFramlet(identifier, 0), KSReturn::NotFound));
}

}  // namespace
}  // namespace kelvane::test

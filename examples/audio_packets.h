#pragma once

// The media of the stream in audio_entity.h. The library carries packets; what is in them is the client's business.

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "audio_entity.h"
#include "kelvane/interface/msrp_domain.h"
#include "kelvane/interface/stream.h"

namespace example {

inline constexpr std::uint32_t kPacketsPerMillisecond = 8;
inline constexpr std::uint32_t kSamplesPerPacket = 6;
inline constexpr std::uint32_t kHeaderSize = 24 + 8;  // AVTP, then CIP.
inline constexpr std::uint32_t kPayloadSize = kSamplesPerPacket * kChannels * 4;

// An AM824 word is a label and a 24-bit sample.
inline constexpr std::uint32_t kAudioLabel = 0x40000000;
inline constexpr std::uint32_t kSampleMask = 0x00FFFFFF;

/// Where the packets of a connected stream go. Class A's VLAN and priority are those of the SRP domain.
struct Route {
  explicit Route(const AVBVirtualStream& stream)
      : interface(stream.virtualEntity()->interface()),
        streamID(stream.streamID()),
        destination(stream.destinationMAC().value()),
        vlan(interface->msrpDomain()->vlanIDForTrafficClass(abi::mrp::kTrafficClassA)),
        priority(interface->msrpDomain()->priorityForTrafficClass(abi::mrp::kTrafficClassA)) {}

  std::shared_ptr<AVBInterface> interface;
  std::uint64_t streamID;
  AVBMACAddress destination;
  std::uint16_t vlan;
  std::uint8_t priority;
};

/// Sends a rising ramp on every channel. Throws if the stream cannot be made, or refuses its packets.
class Sender {
 public:
  explicit Sender(const AVBVirtualStream& stream) : route_(stream) {
    const auto& [interface, streamID, destination, vlan, priority] = route_;
    interface->streamingManager()
        ->createUserSpaceOutputStreamWithID(streamID, vlan, priority, destination, kPacketsPerMillisecond, kHeaderSize,
                                            kPayloadSize, stream.maximumBandwidth())
        .value();
    output_ = AVBOutputStream::create(streamID, destination, vlan, priority, interface->interfaceName());
    output_->startStreaming().value();
  }

  ~Sender() { std::ignore = route_.interface->streamingManager()->destroyOutputStreamWithID(route_.streamID); }

  void sendOneMillisecond() {
    for (std::uint32_t slot = 0; slot < kPacketsPerMillisecond; ++slot, ++sent_) {
      writeHeader(ByteWriter({output_->streamHeaderAddress() + slot * kHeaderSize, kHeaderSize}));
      writeSamples(ByteWriter({output_->streamPayloadAddress() + slot * kPayloadSize, kPayloadSize}));
      output_->streamDescriptors()[slot] = {slot * kHeaderSize, kHeaderSize, slot * kPayloadSize, kPayloadSize};
    }
    output_->updatePacketsFromInfoStartingAt(0, kPacketsPerMillisecond - 1).value();
  }

 private:
  void writeHeader(ByteWriter out) const {
    const auto sequence = static_cast<std::uint8_t>(sent_);
    const auto dataBlocks = static_cast<std::uint8_t>(sent_ * kSamplesPerPacket);
    out.u16(0x0080).u8(sequence).u8(0).u64(route_.streamID);  // IEC 61883, with a stream ID.
    out.u32(0).u32(0).u16(8 + kPayloadSize).u16(0x5FA0);      // No presentation time; a CIP header follows.
    out.u8(0x3F).u8(kChannels).u8(0).u8(dataBlocks);
    out.u16(0x9002).u16(0xFFFF);  // AM824 at 48 kHz.
  }

  void writeSamples(ByteWriter out) const {
    for (std::uint32_t sample = sent_ * kSamplesPerPacket; sample < (sent_ + 1) * kSamplesPerPacket; ++sample) {
      for (int channel = 0; channel < kChannels; ++channel) out.u32(kAudioLabel | (sample & kSampleMask));
    }
  }

  const Route route_;
  std::shared_ptr<AVBOutputStream> output_;
  std::uint32_t sent_ = 0;
};

/// Hands the payload of each packet to `handler`, on the stream's queue. Throws if the stream cannot be made.
class Receiver {
 public:
  Receiver(const AVBVirtualStream& stream, std::function<void(ByteView payload)> handler) : route_(stream) {
    constexpr std::uint32_t kRingPackets = 1000 * kPacketsPerMillisecond;
    const auto& [interface, streamID, destination, vlan, priority] = route_;
    interface->streamingManager()
        ->createUserSpaceInputStreamWithID(streamID, vlan, priority, destination, kRingPackets, kHeaderSize,
                                           kPayloadSize)
        .value();
    input_ = AVBInputStream::create(streamID, interface->interfaceName());
    const auto deliver = [&input = *input_, handler = std::move(handler)](KSReturn, Scalars run) {
      using namespace abi::stream;
      const auto packets = input.streamDescriptors().subspan(run[kFirstPacketArgument], run[kPacketCountArgument]);
      for (const auto& packet : packets) {
        handler({input.streamPayloadAddress() + packet.payloadOffset, packet.payloadLength});
      }
    };
    input_->registerAsyncCallback(deliver).value();
    input_->startStreaming().value();
  }

  ~Receiver() { std::ignore = route_.interface->streamingManager()->destroyInputStreamWithID(route_.streamID); }

 private:
  const Route route_;
  std::shared_ptr<AVBInputStream> input_;
};

}  // namespace example

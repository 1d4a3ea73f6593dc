#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the library, its clients and the driver agree on for media streams.

namespace kelvane::abi {

namespace stream_manager {

inline constexpr std::string_view kServiceClass = "KSAVBInterfaceStreamManager";

/// The creators' inputs begin with the stream ID, VLAN ID, priority and destination address.
enum class Selector : std::uint32_t {
  NextStreamIndex = 0,
  ReleaseStreamIndex = 1,
  CreateUserSpaceInput = 2,  ///< Then: packets, header size, payload size and, optionally, the EtherType.
  DestroyInput = 3,
  CreateUserSpaceOutput =
      4,  ///< Then: packets, header size, payload size, 0, bandwidth and, optionally, the EtherType.
  DestroyOutput = 5,
  CreateIIDCInput = 6,   ///< Then: surfaces per second, surface length, length per PDU.
  CreateIIDCOutput = 7,  ///< Then: the same three, and the bandwidth.
  GetBufferLaunchTimeOffset = 8,
  GetPhysicalLaunchTimeOffset = 9,
  AllocateBandwidth = 10,  ///< In: the stream ID, then the bandwidth.
  ReleaseBandwidth = 11,
};

// Properties, in bits per second.
inline constexpr std::string_view kCurrentBandwidthKey = "LinkCurrentBandwidth";  ///< The link's speed.
inline constexpr std::string_view kMaxBandwidthKey = "LinkMaxBandwidth";          ///< The share that streams may take.
inline constexpr std::string_view kAllocatedBandwidthKey = "LinkAllocatedBandwidth";    ///< All that has been admitted.
inline constexpr std::string_view kRegisteredBandwidthKey = "LinkRegisteredBandwidth";  ///< That of existing streams.

}  // namespace stream_manager

/// The services that the streams of an interface hang from.
namespace stream_queue {

inline constexpr std::string_view kTransmitClass = "KSAVBRealtimeTransmitQueue";
inline constexpr std::string_view kMulticastAllowedKey = "RealtimeMulticastAllowed";
inline constexpr std::string_view kCanTransmitKey = "CanTransmitFrames";
inline constexpr std::string_view kQueueIndexKey = "QueueIndex";

inline constexpr std::string_view kReceiveClass = "KSAVBRealtimeReceiveQueue";
inline constexpr std::string_view kConfiguredKey = "Configured";
inline constexpr std::string_view kVLANIDKey = "VLANID";
inline constexpr std::string_view kPCPKey = "PCP";

}  // namespace stream_queue

/// A user-space stream is a ring of packets in three regions that the client and the driver share.
///
/// A stream created with `n` packets, a header size `h` and a payload size `p` has `n * h` bytes of headers, `n * p`
/// bytes of payloads and `n` descriptors. On the wire a packet is its header followed by its payload, right after the
/// EtherType: the driver adds and removes the Ethernet header and the VLAN tag, and nothing else.
///
/// **Output.** The client fills packets and their descriptors, then names them in `updatePacketsFromInfoStartingAt`.
/// They have been sent when that returns, and may be reused.
///
/// **Input.** The driver stores each frame of the stream in the next packet, the first `h` bytes at `index * h` in the
/// headers and the rest at `index * p` in the payloads, and reports it through the callback. The packets reported are
/// the client's until the callback returns. A frame that finds the ring full is dropped; without a callback the ring is
/// simply overwritten. A frame belongs to the stream if it has the stream's destination address and EtherType and, with
/// AVTP's EtherType, its stream ID.
namespace stream {

inline constexpr std::string_view kInputClass = "KSAVBInputStream";
inline constexpr std::string_view kOutputClass = "KSAVBOutputStream";
inline constexpr std::string_view kUserSpaceInputClass = "KSAVBInputUserSpaceStream";
inline constexpr std::string_view kUserSpaceOutputClass = "KSAVBOutputUserSpaceStream";

enum class Selector : std::uint32_t {
  RegisterCallback = 0,
  DeregisterCallback = 1,
  Start = 2,
  Stop = 3,
  Reset = 4,          ///< Of a stopped stream: the next packet is number 0 again.
  UpdatePackets = 5,  ///< In: the first and the last packet. The range may wrap round the end of the ring.
  GetLaunchTimeOffset = 6,
  GetPrefetchDelay = 7,
  OutputFrames = 8,  ///< In: 0 to discard updated packets, 1 to send them, as a new stream does.
};

enum class Memory : std::uint32_t { Headers = 0, Payloads = 1, Descriptors = 2 };

struct PacketDescriptor {
  // Where the packet lies in the two regions: set by the client for output, by the driver for input. A received
  // payload includes any padding that Ethernet added.
  std::uint32_t headerOffset;
  std::uint32_t headerLength;
  std::uint32_t payloadOffset;
  std::uint32_t payloadLength;

  // The rest is set by the driver.
  std::uint64_t timestamp;  ///< When the packet was sent or received, in nanoseconds of `Clock`.
  bool transferred;         ///< It has been sent, or received.
  bool truncated;           ///< Input: the frame was longer than the packet.
  bool followsGap;          ///< Input: frames just before this one were dropped because the ring was full.
  std::uint64_t sequence;   ///< How many packets the stream transferred before this one.
};

/// The arguments of a stream's callback: a run of packets that have been received or sent. It never wraps.
enum CallbackArgument : std::size_t { kFirstPacketArgument, kPacketCountArgument, kCallbackArgumentCount };

// Properties.
inline constexpr std::string_view kStreamIDKey = "Stream ID";
inline constexpr std::string_view kProcessIDKey = "pid";
inline constexpr std::string_view kNumberOfPacketsKey = "NumberOfPackets";
inline constexpr std::string_view kIsStreamingKey = "IsStreaming";
inline constexpr std::string_view kEtherTypeKey = "EtherType";  ///< Of receive queues too.
inline constexpr std::string_view kSourceMACKey = "Source MAC";
inline constexpr std::string_view kOutputFramesKey = "OutputFrames";

}  // namespace stream

/// A video-surface stream sends each surface as a series of IEC 61883/IIDC PDUs (IEEE 1722 clause 5). The first has
/// `sy` set and carries the presentation time.
namespace iidc_stream {

inline constexpr std::string_view kControllerClass = "KSEthernetAVBController";
inline constexpr std::string_view kParentClass = "KSAVBEthernet";
inline constexpr std::string_view kInputClass = "KSAVBInputIIDCFramletStream";
inline constexpr std::string_view kOutputClass = "KSAVBOutputIIDCFramletStream";

enum class Selector : std::uint32_t {
  Start = 0,
  Stop = 1,
  GetLaunchTimeOffset = 2,
  OutputFrames = 3,
  ResetProgram = 4,
  SendSurface = 5,  ///< In: the surface's identifier, the presentation time.
  /// With two inputs, the surface's length and the length per PDU. With one, the presentation time offset.
  Configure = 6,
  GetPresentationOffset = 8,
};

}  // namespace iidc_stream

}  // namespace kelvane::abi

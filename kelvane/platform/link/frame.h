#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

#include "kelvane/platform/bytes.h"

namespace kelvane::driver {

/// A MAC address as a 48-bit number, its first byte highest.
using MAC = std::uint64_t;
inline constexpr std::size_t kMACSize = 6;

constexpr bool isMulticast(MAC address) { return (address >> 40 & 1) != 0; }

/// The six bytes in wire order.
Bytes bytesOfMAC(MAC address);

inline constexpr std::uint16_t kEtherTypeAVTP = 0x22F0;
inline constexpr std::uint16_t kEtherTypeVLAN = 0x8100;

inline constexpr std::size_t kEthernetHeaderSize = 14;
inline constexpr std::size_t kVLANTagSize = 4;
inline constexpr std::size_t kMinFrameSize = 60;  ///< Without the check sequence, like the next.
inline constexpr std::size_t kMaxPayloadSize = 1500;
inline constexpr std::size_t kMaxFrameSize = kEthernetHeaderSize + kVLANTagSize + kMaxPayloadSize;

inline constexpr MAC kMaxMAC = 0xFFFFFFFFFFFF;
inline constexpr std::uint16_t kMaxVLANID = 4094;
inline constexpr std::uint8_t kMaxPriority = 7;

struct VLANTag {
  std::uint16_t vlanID = 0;
  std::uint8_t priority = 0;

  static VLANTag ofControlInformation(std::uint16_t word);
  std::uint16_t controlInformation() const;
  bool operator==(const VLANTag&) const = default;
};

/// A received frame. The payload is borrowed and may end in padding.
struct Frame {
  MAC destination = 0;
  MAC source = 0;
  std::uint16_t etherType = 0;  ///< The one behind the tag.
  std::optional<VLANTag> vlan;  ///< Whether it came in the bytes or, as Linux delivers it, beside them.
  ByteView payload;

  /// Nothing if `bytes` end within the header or are too many.
  static std::optional<Frame> parse(ByteView bytes);
};

/// A frame to send. Its payload is `payload` followed by `morePayload`, both borrowed.
struct OutgoingFrame {
  MAC destination = 0;
  std::uint16_t etherType = 0;
  std::optional<VLANTag> vlan;
  ByteView payload;
  ByteView morePayload;

  bool fits() const { return payload.size() + morePayload.size() <= kMaxPayloadSize; }

  /// Writes a frame that fits into `buffer`, of `kMaxFrameSize` bytes, padding a short one.
  ByteView write(MAC source, MutableByteView buffer) const;
};

/// Which frames somebody wants.
struct FrameFilter {
  std::uint16_t etherType = 0;
  std::optional<std::uint8_t> subtype;  ///< The first byte of the payload, as for AVTP.
  std::optional<MAC> group;             ///< A multicast group to join; frames are not filtered by it.

  bool accepts(const Frame& frame) const {
    return frame.etherType == etherType && (!subtype || (!frame.payload.empty() && frame.payload[0] == *subtype));
  }
};

/// The multicast groups that `filters` name.
std::set<MAC> groupsOf(std::span<const FrameFilter> filters);

}  // namespace kelvane::driver

/*
 * Presents the attributes of both applications as plain structs that convert to and from the
 * generic `Attribute`. Type numbers count within one application only: `VLAN::kType` and
 * `Talker::kAdvertiseType` are both 1, so an attribute has to be read with the struct that fits
 * its application and type.
 */
#pragma once

#include <cstdint>

#include "kelvane/platform/abi/reservation.h"
#include "kelvane/platform/driver/mrp_pdu.h"
#include "kelvane/platform/link/frame.h"

// The attributes of MVRP (IEEE 802.1Q clause 11.2) and MSRP (clause 35.2).

namespace kelvane::driver::mrp {

using abi::mrp::ListenerDeclaration;

extern const Application kMVRP;
extern const Application kMSRP;

// The wide parameter keeps a large value from being cut down before the test: 65,538 is refused,
// whereas in 16 bits it would pass as 2.
constexpr bool isVLANID(std::uint64_t value) { return value >= 1 && value <= kMaxVLANID; }
constexpr bool isPriority(std::uint64_t value) { return value <= kMaxPriority; }

struct VLAN {
  static constexpr std::uint8_t kType = 1;

  std::uint16_t vlanID = 0;

  static VLAN of(const Attribute& attribute);
  Attribute attribute() const;
};

struct Talker {
  static constexpr std::uint8_t kAdvertiseType = 1;
  static constexpr std::uint8_t kFailedType = 2;
  static constexpr std::uint8_t kMaxRank = 1;

  // `Talker::of` fills the members by position, so their order up to `maxIntervalFrames` has to
  // match the bytes.
  std::uint64_t streamID = 0;
  MAC destination = 0;
  std::uint16_t vlanID = 0;
  std::uint16_t maxFrameSize = 0;
  std::uint16_t maxIntervalFrames = 0;
  std::uint8_t priority = 0;
  std::uint8_t rank = 0;
  std::uint32_t accumulatedLatency = 0;
  // Zero in an advertisement.
  std::uint64_t failureBridgeID = 0;
  std::uint8_t failureCode = 0;

  /// From an attribute of either type.
  static Talker of(const Attribute& attribute);
  /// An advertisement: only bridges declare failures.
  Attribute attribute() const;
};

struct Listener {
  static constexpr std::uint8_t kType = 3;

  std::uint64_t streamID = 0;
  ListenerDeclaration declaration = ListenerDeclaration::Ignore;

  static Listener of(const Attribute& attribute);
  Attribute attribute() const;
};

struct Domain {
  static constexpr std::uint8_t kType = 4;

  std::uint8_t trafficClass = 0;
  std::uint8_t priority = 0;
  std::uint16_t vlanID = 0;

  static Domain of(const Attribute& attribute);
  Attribute attribute() const;
  // `MSRPPort` compares whole domains to tell whether a new declaration is due.
  bool operator==(const Domain&) const = default;
};

}  // namespace kelvane::driver::mrp

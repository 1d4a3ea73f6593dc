#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "kelvane/platform/bytes.h"

namespace kelvane::driver {

enum class ADPMessageType : std::uint8_t { EntityAvailable = 0, EntityDeparting = 1, EntityDiscover = 2 };

/// What an entity says of itself (IEEE 1722.1, 6.2.1).
struct Advertisement {
  /// How long it stays valid, in seconds. The wire has room for the even numbers up to 62.
  std::uint8_t timeToLive = 0;
  std::uint64_t entityID = 0;
  std::uint64_t entityModelID = 0;
  std::uint32_t entityCapabilities = 0;
  std::uint16_t talkerStreamSources = 0;
  std::uint16_t talkerCapabilities = 0;
  std::uint16_t listenerStreamSinks = 0;
  std::uint16_t listenerCapabilities = 0;
  std::uint32_t controllerCapabilities = 0;
  std::uint32_t availableIndex = 0;
  std::uint64_t gPTPGrandmasterID = 0;
  std::uint8_t gPTPDomainNumber = 0;
  std::uint16_t identifyControlIndex = 0;
  std::uint16_t interfaceIndex = 0;
  std::uint64_t associationID = 0;

  bool operator==(const Advertisement&) const = default;
};

/// The nearest lifetime that the wire can carry, rounding up.
std::uint8_t representableTimeToLive(std::uint64_t seconds);

/// An ADPDU, from the AVTP subtype on.
struct ADPPDU {
  static constexpr std::uint8_t kSubtype = 0xFA;
  static constexpr std::size_t kSize = 68;

  ADPMessageType messageType = ADPMessageType::EntityAvailable;
  Advertisement advertisement;

  std::array<std::uint8_t, kSize> encode() const;

  /// Nothing unless `bytes` begin with a whole ADPDU of a known version and message type.
  static std::optional<ADPPDU> decode(ByteView bytes);
};

}  // namespace kelvane::driver

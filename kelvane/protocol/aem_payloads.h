#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "kelvane/protocol/payload_codec.h"

// The command-specific data of AEM messages, for controllers and entities alike. A SET command, its response, its
// notification and the response to its GET share one struct.
//
//     command.setCommandSpecificData(aem::encode(aem::SamplingRate{{DescriptorType::AudioUnit, 0}, 48000}));
//     if (const auto rate = aem::decode<aem::SamplingRate>(response.commandSpecificData())) use(rate->samplingRate);

namespace kelvane::aem {

/// The descriptor that a command is about. On its own, the payload of START_STREAMING, STOP_STREAMING and most GETs.
struct Target {
  DescriptorType type{};
  std::uint16_t index = 0;

  auto fields() { return std::tie(type, index); }
  bool operator==(const Target&) const = default;
};

/// ACQUIRE_ENTITY.
struct Acquire {
  static constexpr std::uint32_t kPersistent = 0x00000001;
  static constexpr std::uint32_t kRelease = 0x80000000;

  std::uint32_t flags = 0;
  std::uint64_t ownerEntityID = 0;
  Target target{};

  auto fields() { return std::tie(flags, ownerEntityID, target); }
};

/// LOCK_ENTITY.
struct Lock {
  static constexpr std::uint32_t kUnlock = 0x00000001;

  std::uint32_t flags = 0;
  std::uint64_t lockedEntityID = 0;
  Target target{};

  auto fields() { return std::tie(flags, lockedEntityID, target); }
};

/// The response to ENTITY_AVAILABLE.
struct EntityAvailable {
  static constexpr std::uint32_t kAcquired = 0x00000001;
  static constexpr std::uint32_t kLocked = 0x00000002;

  std::uint32_t flags = 0;
  std::uint64_t acquiredControllerEntityID = 0;
  std::uint64_t lockedControllerEntityID = 0;

  auto fields() { return std::tie(flags, acquiredControllerEntityID, lockedControllerEntityID); }
};

/// The READ_DESCRIPTOR command.
struct ReadDescriptor {
  std::uint16_t configurationIndex = 0;
  Target target{};
  std::uint16_t reserved = 0;

  auto fields() { return std::tie(configurationIndex, reserved, target); }
};

/// The response to READ_DESCRIPTOR. The descriptor begins with its type and index.
struct Descriptor {
  std::uint16_t configurationIndex = 0;
  Bytes descriptor{};
  std::uint16_t reserved = 0;

  auto fields() { return std::tie(configurationIndex, reserved, descriptor); }
};

/// SET_CONFIGURATION.
struct Configuration {
  std::uint16_t configurationIndex = 0;
  std::uint16_t reserved = 0;

  auto fields() { return std::tie(reserved, configurationIndex); }
};

/// SET_STREAM_FORMAT and SET_SENSOR_FORMAT.
struct Format {
  Target target{};
  std::uint64_t format = 0;

  auto fields() { return std::tie(target, format); }
};

/// SET_VIDEO_FORMAT.
struct VideoFormat {
  Target target{};
  std::uint32_t formatSpecific = 0;
  std::uint16_t aspectRatio = 0;
  std::uint16_t colorSpace = 0;
  std::uint32_t frameSize = 0;

  auto fields() { return std::tie(target, formatSpecific, aspectRatio, colorSpace, frameSize); }
};

/// SET_STREAM_INFO. The low 16 flags are those of ACMP.
struct StreamInfo {
  static constexpr std::uint32_t kStreamingWait = 0x00000008;
  static constexpr std::uint32_t kVLANIDValid = 0x02000000;
  static constexpr std::uint32_t kConnected = 0x04000000;
  static constexpr std::uint32_t kFailureValid = 0x08000000;
  static constexpr std::uint32_t kDestinationMACValid = 0x10000000;
  static constexpr std::uint32_t kAccumulatedLatencyValid = 0x20000000;
  static constexpr std::uint32_t kStreamIDValid = 0x40000000;
  static constexpr std::uint32_t kFormatValid = 0x80000000;

  Target target{};
  std::uint32_t flags = 0;
  std::uint64_t format = 0;
  std::uint64_t streamID = 0;
  std::uint32_t accumulatedLatency = 0;
  AVBMACAddress destinationMAC{};
  std::uint8_t failureCode = 0;
  std::uint8_t reserved = 0;
  std::uint64_t failureBridgeID = 0;
  std::uint16_t vlanID = 0;
  std::uint16_t padding = 0;

  auto fields() {
    return std::tie(target, flags, format, streamID, accumulatedLatency, destinationMAC, failureCode, reserved,
                    failureBridgeID, vlanID, padding);
  }
};

/// The GET_NAME command: one name of one descriptor.
struct NameSlot {
  /// The two names of ENTITY. Every other descriptor has only the first.
  static constexpr std::uint16_t kObjectName = 0;
  static constexpr std::uint16_t kGroupName = 1;

  Target target{};
  std::uint16_t nameIndex = 0;
  std::uint16_t configurationIndex = 0;

  auto fields() { return std::tie(target, nameIndex, configurationIndex); }
};

/// SET_NAME.
struct Name {
  NameSlot slot{};
  OptionalString name{};

  auto fields() { return std::tie(slot, name); }
};

/// SET_ASSOCIATION_ID.
struct AssociationID {
  std::uint64_t associationID = 0;

  auto fields() { return std::tie(associationID); }
};

/// SET_SAMPLING_RATE.
struct SamplingRate {
  Target target{};
  std::uint32_t samplingRate = 0;

  auto fields() { return std::tie(target, samplingRate); }
};

/// SET_CLOCK_SOURCE.
struct ClockSource {
  Target target{};
  std::uint16_t clockSourceIndex = 0;
  std::uint16_t reserved = 0;

  auto fields() { return std::tie(target, clockSourceIndex, reserved); }
};

/// SET_CONTROL.
struct Control {
  Target target{};
  Bytes values{};

  auto fields() { return std::tie(target, values); }
};

/// The response to GET_AVB_INFO.
struct AVBInfo {
  static constexpr std::uint8_t kASCapable = 0x01;
  static constexpr std::uint8_t kGPTPEnabled = 0x02;
  /// As many as fit the 512 bytes of a payload.
  static constexpr std::size_t kMaximumMappings = 123;

  struct Mapping {
    std::uint8_t trafficClass = 0;
    std::uint8_t priority = 0;
    std::uint16_t vlanID = 0;

    auto fields() { return std::tie(trafficClass, priority, vlanID); }
  };

  Target target{};
  std::uint64_t grandmasterID = 0;
  std::uint32_t propagationDelay = 0;
  std::uint8_t domainNumber = 0;
  std::uint8_t flags = 0;
  std::vector<Mapping> mappings{};

  auto fields() { return std::tie(target, grandmasterID, propagationDelay, domainNumber, flags, mappings); }
};

/// The GET_AS_PATH command.
struct ASPathQuery {
  std::uint16_t interfaceIndex = 0;
  std::uint16_t reserved = 0;

  auto fields() { return std::tie(interfaceIndex, reserved); }
};

/// The response to GET_AS_PATH.
struct ASPath {
  /// As many as fit the 512 bytes of a payload.
  static constexpr std::size_t kMaximumLength = 63;

  std::uint16_t interfaceIndex = 0;
  std::vector<std::uint64_t> clockIdentities{};

  auto fields() { return std::tie(interfaceIndex, clockIdentities); }
};

/// The response to GET_COUNTERS.
struct Counters {
  using Block = std::array<std::uint32_t, 32>;

  Target target{};
  std::uint32_t valid = 0;
  Block counters{};

  auto fields() { return std::tie(target, valid, counters); }
};

/// START_OPERATION, without the values that some operations take.
struct Operation {
  Target target{};
  std::uint16_t operationID = 0;
  std::uint16_t operationType = 0;

  auto fields() { return std::tie(target, operationID, operationType); }
};

}  // namespace kelvane::aem

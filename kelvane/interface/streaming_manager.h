#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelvane/interface/kernel_client.h"
#include "kelvane/interface/mac_address.h"

namespace kelvane {

/// Hands out an interface's stream indexes and bandwidth, and creates the driver's streams, which `AVBInputStream`,
/// `AVBOutputStream` and `AVBIIDCFramletOutputStream` then open.
///
/// Indexes, bandwidth and streams are the caller's to give back: releasing this object gives back nothing. They are
/// counted within this process. Every operation may be called from any thread.
class AVBInterfaceStreamingManager final : public KernelClient {
 public:
  /// Null without an interface, or if its service cannot be opened.
  static std::shared_ptr<AVBInterfaceStreamingManager> create(const std::shared_ptr<AVBInterface>& interface);

  AVBInterfaceStreamingManager(Key key, const std::shared_ptr<AVBInterface>& interface)
      : KernelClient(key, interface) {}

  [[nodiscard]] Result<std::uint16_t> nextAvailableStreamIndex();
  [[nodiscard]] Result<> releaseStreamIndex(std::uint16_t index);

  /// The interface's MAC address, if it has one, followed by `index`.
  std::uint64_t streamIDForStreamIndex(std::uint16_t index) const;

  // A user-space stream is a ring of packets, each a header and a payload: see `abi::stream`. Without an EtherType it
  // has AVTP's. A stream ID can be in use once in each direction. An output stream needs a destination other than
  // 00:00:00:00:00:00, which every switch would flood: without one it fails with `KSReturn::BadArgument`.

  [[nodiscard]] Result<> createUserSpaceInputStreamWithID(std::uint64_t streamID, std::uint16_t vlanID,
                                                          std::uint8_t priorityCodePoint,
                                                          const AVBMACAddress& destinationMAC,
                                                          std::uint32_t numberOfPackets, std::uint32_t headerSize,
                                                          std::uint32_t payloadSize);
  [[nodiscard]] Result<> createUserSpaceInputStreamWithID(std::uint64_t streamID, std::uint16_t etherType,
                                                          std::uint16_t vlanID, std::uint8_t priorityCodePoint,
                                                          const AVBMACAddress& destinationMAC,
                                                          std::uint32_t numberOfPackets, std::uint32_t headerSize,
                                                          std::uint32_t payloadSize);

  [[nodiscard]] Result<> createUserSpaceOutputStreamWithID(std::uint64_t streamID, std::uint16_t vlanID,
                                                           std::uint8_t priorityCodePoint,
                                                           const std::optional<AVBMACAddress>& destinationMAC,
                                                           std::uint32_t numberOfPackets, std::uint32_t headerSize,
                                                           std::uint32_t payloadSize, std::uint64_t streamBandwidth);
  [[nodiscard]] Result<> createUserSpaceOutputStreamWithID(std::uint64_t streamID, std::uint16_t etherType,
                                                           std::uint16_t vlanID, std::uint8_t priorityCodePoint,
                                                           const std::optional<AVBMACAddress>& destinationMAC,
                                                           std::uint32_t numberOfPackets, std::uint32_t headerSize,
                                                           std::uint32_t payloadSize, std::uint64_t streamBandwidth);

  /// Such a stream takes its ID but receives nothing, since no class hands surfaces to a client. A user-space input
  /// stream receives the same PDUs.
  [[nodiscard]] Result<> createIIDCFramletInputStreamWithID(std::uint64_t streamID, std::uint16_t vlanID,
                                                            std::uint8_t priorityCodePoint,
                                                            const std::optional<AVBMACAddress>& destinationMAC,
                                                            std::uint32_t maximumSurfacesPerSecond,
                                                            std::uint32_t maximumSurfaceDataLength,
                                                            std::uint32_t maximumSurfaceDataLengthPerPDU);
  [[nodiscard]] Result<> createIIDCFramletOutputStreamWithID(std::uint64_t streamID, std::uint16_t vlanID,
                                                             std::uint8_t priorityCodePoint,
                                                             const std::optional<AVBMACAddress>& destinationMAC,
                                                             std::uint32_t maximumSurfacesPerSecond,
                                                             std::uint32_t maximumSurfaceDataLength,
                                                             std::uint32_t maximumSurfaceDataLengthPerPDU,
                                                             std::uint64_t streamBandwidth);

  /// Of either kind. An object that has the stream open keeps its memory, but its calls fail.
  [[nodiscard]] Result<> destroyInputStreamWithID(std::uint64_t streamID);
  [[nodiscard]] Result<> destroyOutputStreamWithID(std::uint64_t streamID);

  /// How long before its launch time a frame must be handed to a transmit queue, and to the hardware, in nanoseconds.
  [[nodiscard]] Result<std::uint64_t> getQueueMbufLaunchTimeOffset(std::uint32_t queue);
  [[nodiscard]] Result<std::uint64_t> getQueuePhysicalLaunchTimeOffset(std::uint32_t queue);

  /// Reserves bits per second for a stream, in place of an earlier reservation. The stream need not exist; if it does,
  /// the larger of its own bandwidth and this one counts. Fails beyond 75% of the link's speed.
  [[nodiscard]] Result<> allocateBandwidth(std::uint64_t bandwidth, std::uint64_t streamID);
  [[nodiscard]] Result<> releaseBandwidthForOutputStream(std::uint64_t streamID);

  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 private:
  Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }
  Result<> requireDestination(const char* operation, std::uint64_t streamID,
                              const std::optional<AVBMACAddress>& destination) const;
  Queue makeCallbackQueue() const override;
  void serviceTerminated() override;
};

}  // namespace kelvane

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvane/interface/mac_address.h"
#include "kelvane/interface/mrp.h"

namespace kelvane {

class AVBMSRPTalker;

/// One talker declaration, as a value.
class AVBMSRPTalkerAttribute {
 public:
  std::uint64_t streamID() const { return streamID_; }
  void setStreamID(std::uint64_t value) { streamID_ = value; }

  const std::optional<AVBMACAddress>& destinationMAC() const { return destinationMAC_; }
  void setDestinationMAC(std::optional<AVBMACAddress> value) { destinationMAC_ = std::move(value); }

  std::uint16_t vlanID() const { return vlanID_; }
  void setVlanID(std::uint16_t value) { vlanID_ = value; }

  /// In bytes, without the Ethernet header and tag.
  std::uint16_t maximumFrameSize() const { return maximumFrameSize_; }
  void setMaximumFrameSize(std::uint16_t value) { maximumFrameSize_ = value; }

  /// Per measurement interval of the stream's class.
  std::uint16_t maximumFramesPerInterval() const { return maximumFramesPerInterval_; }
  void setMaximumFramesPerInterval(std::uint16_t value) { maximumFramesPerInterval_ = value; }

  std::uint8_t priority() const { return priority_; }
  void setPriority(std::uint8_t value) { priority_ = value; }

  /// 0 for an emergency stream, otherwise 1.
  std::uint8_t rank() const { return rank_; }
  void setRank(std::uint8_t value) { rank_ = value; }

  /// In nanoseconds.
  std::uint32_t accumulatedLatency() const { return accumulatedLatency_; }
  void setAccumulatedLatency(std::uint32_t value) { accumulatedLatency_ = value; }

  /// The bridge that could not reserve the stream.
  std::uint64_t failureBridgeID() const { return failureBridgeID_; }
  void setFailureBridgeID(std::uint64_t value) { failureBridgeID_ = value; }

  /// Why not; 0 when nothing failed.
  std::uint8_t failureCode() const { return failureCode_; }
  void setFailureCode(std::uint8_t value) { failureCode_ = value; }

  /// The bits per second that the stream takes on the wire in that class, modulo 2^32.
  std::uint32_t bandwidthForTrafficClass(std::uint8_t trafficClass) const;

  bool operator==(const AVBMSRPTalkerAttribute&) const = default;

 private:
  std::uint64_t streamID_ = 0;
  std::optional<AVBMACAddress> destinationMAC_;
  std::uint16_t vlanID_ = 0;
  std::uint16_t maximumFrameSize_ = 0;
  std::uint16_t maximumFramesPerInterval_ = 0;
  std::uint8_t priority_ = 0;
  std::uint8_t rank_ = 0;
  std::uint32_t accumulatedLatency_ = 0;
  std::uint64_t failureBridgeID_ = 0;
  std::uint8_t failureCode_ = 0;
};

/// Hears, on the service's callback queue, which streams the peers on a link offer.
class AVBMSRPTalkerClient {
 public:
  virtual ~AVBMSRPTalkerClient() = default;

  /// A declaration is new or has changed. It is also repeated when a sink on this interface begins to listen to it.
  virtual void didRegisterTalkerAttribute(const AVBMSRPTalkerAttribute& attribute,
                                          const std::shared_ptr<AVBMSRPTalker>& talker) = 0;
  virtual void didDeregisterTalkerStreamID(std::uint64_t streamID, const std::shared_ptr<AVBMSRPTalker>& talker) = 0;
};

/// Advertises an interface's streams, and reports the talker declarations of its peers.
class AVBMSRPTalker final : public MRPWithClients<AVBMSRPTalkerClient> {
 public:
  /// Null if the service cannot be opened. Both throw `std::invalid_argument` without a name.
  static std::shared_ptr<AVBMSRPTalker> create(const std::shared_ptr<AVBInterface>& interface);
  static std::shared_ptr<AVBMSRPTalker> create(std::string interfaceName);

  AVBMSRPTalker(Key key, const std::shared_ptr<AVBInterface>& interface) : MRPWithClients(key, interface) {}
  AVBMSRPTalker(Key key, std::string interfaceName) : MRPWithClients(key, std::move(interfaceName)) {}

  /// Advertises a stream, or changes its advertisement. False for a VLAN ID, priority or rank that is out of range.
  bool registerStreamID(std::uint64_t streamID, const AVBMACAddress& destinationMac, std::uint16_t vlanID,
                        std::uint16_t maxFrameSize, std::uint16_t maxIntervalFrames, std::uint8_t priority,
                        std::uint8_t rank, std::uint32_t accumulatedLatency);
  /// False unless this object has registered it.
  bool deregisterStreamID(std::uint64_t streamID) { return withdraw(streamID); }

  static std::string_view KSClassName() { return abi::mrp::kTalkerClass; }
  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 private:
  Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }
  const char* protocolName() const override { return "MSRPTalker"; }
  void didRegister(const CallbackWords& words) override;
  void didDeregister(const CallbackWords& words) override;
  void serviceTerminated() override;
};

}  // namespace kelvane

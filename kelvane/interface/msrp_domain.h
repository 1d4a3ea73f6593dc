#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/interface/kernel_client.h"
#include "kelvane/platform/abi/reservation.h"

namespace kelvane {

/// The parameters of one traffic class in an SRP domain, as a value.
class AVBMSRPDomainInfo {
 public:
  AVBMSRPDomainInfo() = default;
  AVBMSRPDomainInfo(std::uint8_t trafficClass, std::uint8_t priorityCodePoint, std::uint16_t vlanID)
      : trafficClass_(trafficClass), priorityCodePoint_(priorityCodePoint), vlanID_(vlanID) {}

  std::uint8_t trafficClass() const { return trafficClass_; }
  void setTrafficClass(std::uint8_t value) { trafficClass_ = value; }

  std::uint8_t priorityCodePoint() const { return priorityCodePoint_; }
  void setPriorityCodePoint(std::uint8_t value) { priorityCodePoint_ = value; }

  std::uint16_t vlanID() const { return vlanID_; }
  void setVlanID(std::uint16_t value) { vlanID_ = value; }

  bool operator==(const AVBMSRPDomainInfo&) const = default;

 private:
  std::uint8_t trafficClass_ = 0;
  std::uint8_t priorityCodePoint_ = 0;
  std::uint16_t vlanID_ = 0;
};

/// The SRP domain of an interface's port: the neighbouring bridge's, or else the defaults. The traffic classes are
/// `abi::mrp::kTrafficClassA` and `kTrafficClassB`. Every operation may be called from any thread.
class AVBMSRPDomain final : public KernelClient {
 public:
  /// Null if there is no service. Both throw `std::invalid_argument` without a name.
  static std::shared_ptr<AVBMSRPDomain> create(const std::shared_ptr<AVBInterface>& interface);
  static std::shared_ptr<AVBMSRPDomain> create(std::string interfaceName);

  AVBMSRPDomain(Key key, const std::shared_ptr<AVBInterface>& interface) : KernelClient(key, interface) {}
  AVBMSRPDomain(Key key, std::string interfaceName) : KernelClient(key, std::move(interfaceName)) {}

  /// Both are 0 for any other class.
  std::uint8_t priorityForTrafficClass(std::uint8_t trafficClass) const;
  std::uint16_t vlanIDForTrafficClass(std::uint8_t trafficClass) const;

  /// All that peers declare, then what this station declares for the classes that they leave out.
  std::vector<AVBMSRPDomainInfo> msrpDomainInformation() const;

  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 private:
  Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }
  bool needsConnection() const override { return false; }
  void serviceTerminated() override;

  Plist classProperty(std::uint8_t trafficClass, std::string_view classAKey, std::string_view classBKey) const;
};

}  // namespace kelvane

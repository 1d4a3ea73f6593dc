/*
 * Reports the priority and VLAN ID of the traffic classes in an interface's SRP domain, working
 * from the properties of its service. Single values are picked by class through `classProperty`,
 * while `msrpDomainInformation` merges the attribute lists of the peers and of this station.
 * Nothing is declared here, and when the service ends the interface is told.
 */
#include "kelvane/interface/msrp_domain.h"

#include <algorithm>

#include "kelvane/interface/interface.h"
#include "kelvane/interface/mrp.h"
#include "kelvane/platform/abi/network.h"

namespace kelvane {
namespace {

using namespace abi::mrp;

// A missing number becomes 0, so an incomplete attribute still yields an entry.
AVBMSRPDomainInfo infoOf(const Plist& attribute) {
  return {attribute[kTrafficClassKey].numberOr<std::uint8_t>(), attribute[kPCPKey].numberOr<std::uint8_t>(),
          attribute[kVLANIDKey].numberOr<std::uint16_t>()};
}

}  // namespace

std::shared_ptr<AVBMSRPDomain> AVBMSRPDomain::create(const std::shared_ptr<AVBInterface>& interface) {
  return make<AVBMSRPDomain>(interface);
}

std::shared_ptr<AVBMSRPDomain> AVBMSRPDomain::create(std::string interfaceName) {
  return make<AVBMSRPDomain>(std::move(interfaceName));
}

Plist AVBMSRPDomain::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceServiceMatching(kDomainClass, name);
}

// A result of 0 can also mean that the class is unknown or the property is missing; the two cannot
// be told apart here.
std::uint8_t AVBMSRPDomain::priorityForTrafficClass(std::uint8_t trafficClass) const {
  return classProperty(trafficClass, kClassAPCPKey, kClassBPCPKey).numberOr<std::uint8_t>();
}

std::uint16_t AVBMSRPDomain::vlanIDForTrafficClass(std::uint8_t trafficClass) const {
  return classProperty(trafficClass, kClassAVLANIDKey, kClassBVLANIDKey).numberOr<std::uint16_t>();
}

// Any class but A and B gives an empty value, which the callers' `numberOr` turns into 0.
Plist AVBMSRPDomain::classProperty(std::uint8_t trafficClass, std::string_view classAKey,
                                   std::string_view classBKey) const {
  if (trafficClass == kTrafficClassA) return property(classAKey);
  return trafficClass == kTrafficClassB ? property(classBKey) : Plist();
}

std::vector<AVBMSRPDomainInfo> AVBMSRPDomain::msrpDomainInformation() const {
  const Plist remote = property(kRemoteAttributesKey);
  const Plist local = property(kLocalAttributesKey);
  std::vector<AVBMSRPDomainInfo> information;
  for (const Plist& attribute : remote.elements()) information.push_back(infoOf(attribute));
  for (const Plist& attribute : local.elements()) {
    const AVBMSRPDomainInfo info = infoOf(attribute);
    // Peers take precedence by class: if they declare A, and this station A and B, the result is
    // the peers' A and then the local B. The search covers local entries already added, so a class
    // repeated locally appears once, whereas the peers' entries are all kept, repeated or not.
    if (std::ranges::count(information, info.trafficClass(), &AVBMSRPDomainInfo::trafficClass) == 0)
      information.push_back(info);
  }
  return information;
}

std::string AVBMSRPDomain::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  using Text = DiagnosticText;
  Text text(service, indent);
  text.properties({
      {"MSRP Capable", kMSRPCapableKey, Text::boolean},
      {"Class A PCP", kClassAPCPKey, Text::decimal<std::uint16_t>},
      {"Class A VLAN ID", kClassAVLANIDKey, Text::decimal<std::uint16_t>},
      {"Class B PCP", kClassBPCPKey, Text::decimal<std::uint16_t>},
      {"Class B VLAN ID", kClassBVLANIDKey, Text::decimal<std::uint16_t>},
  });
  // This class is not an `AVBMRP`, but its service publishes attribute lists under the same keys,
  // so the shared formatter serves. It takes `text` by value, and the domain's own properties must
  // therefore be added before this call.
  return describeMRPAttributes(text, {
                                         {"Traffic Class", kTrafficClassKey, Text::decimal<std::uint16_t>},
                                         {"PCP", kPCPKey, Text::decimal<std::uint8_t>},
                                         {"VLAN ID", kVLANIDKey, Text::decimal<std::uint16_t>},
                                     });
}

void AVBMSRPDomain::serviceTerminated() {
  // There may be no interface to tell, as for a domain created from a name. The shared pointer
  // keeps this object alive during the call, even if the interface drops its own.
  if (const auto owner = interface()) owner->msrpDomainTerminated(sharedSelf(this));
}

}  // namespace kelvane

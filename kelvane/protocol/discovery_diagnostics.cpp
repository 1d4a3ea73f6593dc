// The diagnostic texts of the ADP service and of its entities.

#include "kelvane/interface/diagnostic_text.h"
#include "kelvane/platform/abi/internal/adp.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/text.h"
#include "kelvane/protocol/entity_discovery.h"

namespace kelvane {
namespace {

using namespace abi::adp;
using Text = DiagnosticText;

std::string hex32(const Plist& value) { return formatted("0x%08x\n", value.numberOr<std::uint32_t>()); }

}  // namespace

std::string AVB17221Entity::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  const auto addressLines = [&](const Plist& items) {
    std::string lines = "\n";
    for (const Plist& item : items.elements()) lines.append(indent).append("        ").append(Text::macAddress(item));
    return lines;
  };
  return Text(service, indent)
      .properties({
          {"Time To Live", kTimeToLiveKey, Text::decimal<std::uint8_t>},
          {"Entity ID", kEntityIDKey, Text::hex64},
          {"Entity Model ID", kEntityModelIDKey, Text::hex64},
          {"Entity Capabilities", kEntityCapabilitiesKey, hex32},
          {"Talker Stream Sources", kTalkerStreamSourcesKey, Text::decimal<std::uint16_t>},
          {"Talker Capabilities", kTalkerCapabilitiesKey, Text::hex16},
          {"Listener Stream Sinks", kListenerStreamSinksKey, Text::decimal<std::uint16_t>},
          {"Listener Capabilities", kListenerCapabilitiesKey, Text::hex16},
          {"Controller Capabilities", kControllerCapabilitiesKey, hex32},
          {"Available Index", kAvailableIndexKey, Text::decimal<std::uint32_t>},
          {"gPTP Grandmaster Identity", kGPTPGrandmasterIDKey, Text::hex64},
          {"gPTP Domain Number", kGPTPDomainNumberKey, Text::decimal<std::uint8_t>},
          {"Association ID", kAssociationIDKey, Text::hex64},
      })
      .value("MAC Addresses", service.property(kMACAddressesKey), addressLines)
      .properties({
          {"Identify Control Index", kIdentifyControlIndexKey, Text::hex16},
          {"Interface Index", kInterfaceIndexKey, Text::hex16},
      })
      .text();
}

std::string AVB17221EntityDiscovery::diagnosticDescriptionForService(const ServiceHandle& service,
                                                                     std::string_view indent) {
  Text header(service, indent);
  if (const ServiceHandle parent = service.parent()) {
    header.value("Interface", parent.property(abi::kInterfaceNameKey), Text::string);
  } else {
    header.line("Interface: Could not get parent");
  }

  std::string text = header.line("Entities:").text();
  const std::string entityIndent = std::string(indent) + "        |";
  for (const ServiceHandle& child : service.children()) {
    if (child.conformsTo(kEntityClass)) text += AVB17221Entity::diagnosticDescriptionForService(child, entityIndent);
  }
  return text;
}

}  // namespace kelvane

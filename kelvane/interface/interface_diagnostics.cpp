/*
 * Renders an interface's part of the driver's service tree as indented text for diagnosis. Each
 * describer starts a text on one service handle, adds rows for chosen properties, passes child
 * services to the describer paired with their class, and returns what has accumulated. Control
 * therefore runs down the tree, from interface to adapter to transmit or receive queue to stream,
 * with the protocol services branching off on the way. Property values come from the handles,
 * while the AV state is looked up by interface name.
 */
#include "kelvane/interface/diagnostic_text.h"
#include "kelvane/interface/interface.h"
#include "kelvane/interface/msrp_domain.h"
#include "kelvane/interface/msrp_listener.h"
#include "kelvane/interface/msrp_talker.h"
#include "kelvane/interface/mvrp.h"
#include "kelvane/interface/stream.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/platform/abi/internal/adp.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/time_sync.h"
#include "kelvane/protocol/entity_discovery.h"

namespace kelvane {
namespace {

using Text = DiagnosticText;

// Shared by the interface and its adapter, so that both show their name under the same label and
// from the same key.
constexpr Text::Row kNameRow{"Interface", abi::kInterfaceNameKey, Text::string};

const char* avState(std::string_view name) {
  // Capability is tested first, so the enabled state is asked only of an interface that can have
  // it.
  if (!AVBInterface::isAVBCapableInterfaceNamed(name)) return "Interface is not AVB Capable";
  return AVBInterface::isAVBEnabledOnInterfaceNamed(name) ? "Interface has AVB Enabled"
                                                          : "Interface is AVB Capable but not Enabled";
}

}  // namespace

std::string AVBInterface::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  Text text(service, indent);
  // The state is looked up by name, so a service without that property gets no state line; the
  // rows and children below are still added.
  if (const auto name = service.property(abi::kInterfaceNameKey).optionalString()) text.line(avState(*name));
  text.properties({
      kNameRow,
      {"Wants MSRP", abi::kWantsMSRPKey, Text::boolean},
      {"Wants MVRP", abi::kWantsMVRPKey, Text::boolean},
      {"Wants ADP", abi::kWantsADPKey, Text::boolean},
      {"Wants ACMP", abi::kWantsACMPKey, Text::boolean},
      {"Wants AECP", abi::kWantsAECPKey, Text::boolean},
      {"Wants MAAP", abi::kWantsMAAPKey, Text::boolean},
  });
  // Each row pairs a service class with the function that describes a child of that class. The
  // functions share one signature, handle and indent in and text out, so another kind of child
  // takes only another row.
  text.children({
      {abi::adp::kServiceClass, AVB17221EntityDiscovery::diagnosticDescriptionForService},
      {abi::mrp::kDomainClass, AVBMSRPDomain::diagnosticDescriptionForService},
      {abi::mrp::kTalkerClass, AVBMSRPTalker::diagnosticDescriptionForService},
      {abi::mrp::kListenerClass, AVBMSRPListener::diagnosticDescriptionForService},
      {abi::mrp::kMVRPClass, AVBMVRP::diagnosticDescriptionForService},
      {"KSChronelService", AVBMSRPDomain::diagnosticDescriptionForService},
      {abi::kInterfaceAdapterClass, diagnosticDescriptionForAdapterService},
  });
  return text.text();
}

std::string AVBInterface::diagnosticDescriptionForAdapterService(const ServiceHandle& service,
                                                                 std::string_view indent) {
  // The port classes below differ only in the class name to look for, so one describer serves them
  // all.
  constexpr auto port = CNgPTPEthernetPort::diagnosticDescriptionForService;
  Text text(service, indent);
  text.properties({kNameRow});
  text.children({
      {abi::stream_manager::kServiceClass, AVBInterfaceStreamingManager::diagnosticDescriptionForService},
      {abi::stream_queue::kTransmitClass, diagnosticDescriptionForTransmitQueueService},
      {abi::stream_queue::kReceiveClass, diagnosticDescriptionForReceiveQueueService},
      {abi::kEthernetPortClass, port},
      {"KSChronelUnicastLinkLayerPtPPort", port},
      {"KSChronelUnicastLinkLayerEtEPort", port},
      {"KSChronelUnicastUDPv4PtPPort", port},
      {"KSChronelUnicastUDPv6PtPPort", port},
      {"KSChronelUnicastUDPv4EtEPort", port},
      {"KSChronelUnicastUDPv6EtEPort", port},
      {abi::kTimeSyncPortClass, port},
  });
  return text.text();
}

std::string AVBInterface::diagnosticDescriptionForReceiveQueueService(const ServiceHandle& service,
                                                                      std::string_view indent) {
  Text text(service, indent);
  // The EtherType alone is shown in hexadecimal, the form in which such values are normally
  // quoted: 22F0 is easier to recognise than 8944.
  text.properties({
      {"Configured", abi::stream_queue::kConfiguredKey, Text::boolean},
      {"EtherType", abi::stream::kEtherTypeKey, Text::hex16},
      {"VLAN ID", abi::stream_queue::kVLANIDKey, Text::decimal<std::uint16_t>},
      {"Priority Code Point", abi::stream_queue::kPCPKey, Text::decimal<std::uint8_t>},
  });
  return text.children({{abi::stream::kInputClass, AVBInputStream::diagnosticDescriptionForService}}).text();
}

std::string AVBInterface::diagnosticDescriptionForTransmitQueueService(const ServiceHandle& service,
                                                                       std::string_view indent) {
  Text text(service, indent);
  text.properties({
      {"Realtime Multicast Allowed", abi::stream_queue::kMulticastAllowedKey, Text::boolean},
      {"Can Transmit Frames", abi::stream_queue::kCanTransmitKey, Text::boolean},
      {"Queue Index", abi::stream_queue::kQueueIndexKey, Text::decimal<std::int32_t>},
  });
  // The counterpart of the receive side: a transmit queue is searched for output streams, a
  // receive queue for input streams.
  return text.children({{abi::stream::kOutputClass, AVBOutputStream::diagnosticDescriptionForService}}).text();
}

}  // namespace kelvane

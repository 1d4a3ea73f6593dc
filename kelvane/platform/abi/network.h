#pragma once

#include <string_view>

#include "kelvane/platform/plist.h"

// What the library and the driver agree on about network interfaces. Each has this tree:
//
//     controller                MAC address, link speed
//       interface               name, MAC address, the "Wants" flags
//         adapter               name
//           gPTP port, stream manager, realtime queues
//         ADP, AECP, ACMP, MAAP, MVRP and MSRP services

namespace kelvane::abi {

// The Wi-Fi classes are kinds of the Ethernet ones.
inline constexpr std::string_view kEthernetControllerClass = "KSEthernetController";
inline constexpr std::string_view kWiFiControllerClass = "KS80211Controller";
inline constexpr std::string_view kEthernetInterfaceClass = "KSEthernetInterface";
inline constexpr std::string_view kWiFiInterfaceClass = "KS80211Interface";
inline constexpr std::string_view kInterfaceAdapterClass = "KSChronelEthernetInterfaceAdapter";
inline constexpr std::string_view kEthernetPortClass = "KSChronelEthernetPort";
inline constexpr std::string_view kTimeSyncPortClass = "KSChronelPort";

inline constexpr std::string_view kInterfaceNameKey = "Interface Name";
inline constexpr std::string_view kMACAddressKey = "KSMACAddress";  ///< Six bytes of data.
inline constexpr std::string_view kLinkSpeedKey = "KSLinkSpeed";    ///< Bits per second; 0 when unknown.

// Booleans: whether the service has been asked for.
inline constexpr std::string_view kWantsMSRPKey = "WantsMSRP";
inline constexpr std::string_view kWantsMVRPKey = "WantsMVRP";
inline constexpr std::string_view kWantsADPKey = "Wants17221ADPService";
inline constexpr std::string_view kWantsACMPKey = "Wants17221ACMPService";
inline constexpr std::string_view kWantsAECPKey = "Wants17221AECPService";
inline constexpr std::string_view kWantsMAAPKey = "Wants1722MAAPService";

// The machine itself. Its model is data: text that ends at a zero byte.
inline constexpr std::string_view kPlatformDeviceClass = "KSPlatformDevice";
inline constexpr std::string_view kPlatformModelKey = "model";

/// Matches the interface called `name`.
Plist interfaceMatching(std::string_view name, std::string_view className = kEthernetInterfaceClass);

/// Matches the services of `className` directly below that interface.
Plist interfaceServiceMatching(std::string_view className, std::string_view interfaceName);

/// Matches the services of `className` directly below that interface's adapter.
Plist adapterServiceMatching(std::string_view className, std::string_view interfaceName);

}  // namespace kelvane::abi

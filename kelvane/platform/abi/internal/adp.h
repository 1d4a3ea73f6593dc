#pragma once

#include <cstdint>
#include <string_view>

// What the library and the driver's ADP service agree on. Below the service stands one service for each entity, whose
// properties are the entity's ADP fields.

namespace kelvane::abi::adp {

inline constexpr std::string_view kServiceClass = "KSAVB17221EntityDiscovery";

// The last two are kinds of the first.
inline constexpr std::string_view kEntityClass = "KSAVB17221Entity";
inline constexpr std::string_view kLocalEntityClass = "KSAVB17221LocalEntity";
inline constexpr std::string_view kRemoteEntityClass = "KSAVB17221RemoteEntity";

enum class Selector : std::uint32_t {
  Discover = 0,  ///< An entity ID, or `kAllEntities`.
  /// Time to live, entity ID, model ID, entity capabilities, talker sources and capabilities, listener sinks and
  /// capabilities, controller capabilities, grandmaster, domain number, association ID, identify control index and
  /// interface index. The entity's service exists when the call returns.
  AddLocalEntity = 1,
  RemoveLocalEntity = 2,  ///< An entity ID.
  ChangeGrandmaster = 3,  ///< An entity ID and a grandmaster ID.
  /// An entity ID, an association ID, and the entity capabilities, which say whether the association ID is valid.
  ChangeAssociationID = 4,
};

inline constexpr std::uint64_t kAllEntities = 0;

inline constexpr std::string_view kTimeToLiveKey = "TimeToLive";  ///< Seconds.
inline constexpr std::string_view kEntityIDKey = "EntityID";
inline constexpr std::string_view kEntityModelIDKey = "EntityModelID";
inline constexpr std::string_view kEntityCapabilitiesKey = "EntityCapabilities";
inline constexpr std::string_view kTalkerStreamSourcesKey = "TalkerStreamSources";
inline constexpr std::string_view kTalkerCapabilitiesKey = "TalkerCapabilities";
inline constexpr std::string_view kListenerStreamSinksKey = "ListenerStreamSinks";
inline constexpr std::string_view kListenerCapabilitiesKey = "ListenerCapabilities";
inline constexpr std::string_view kControllerCapabilitiesKey = "ControllerCapabilities";
inline constexpr std::string_view kAvailableIndexKey = "AvailableIndex";
inline constexpr std::string_view kGPTPGrandmasterIDKey = "gPTPGrandmasterID";
inline constexpr std::string_view kGPTPDomainNumberKey = "gPTPDomainNumber";
inline constexpr std::string_view kAssociationIDKey = "AssociationID";
inline constexpr std::string_view kMACAddressesKey = "MACAddresses";  ///< An array of six bytes of data each.
inline constexpr std::string_view kIdentifyControlIndexKey = "IdentifyControlIndex";
inline constexpr std::string_view kInterfaceIndexKey = "InterfaceIndex";

// Older names, which the library reads and the driver never publishes.
inline constexpr std::string_view kAnnounceIndexKey = "AnnounceIndex";
inline constexpr std::string_view kASGrandmasterIDKey = "ASGrandmasterID";

}  // namespace kelvane::abi::adp

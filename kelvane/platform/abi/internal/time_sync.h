#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/platform/plist.h"
#include "kelvane/platform/time_sync.h"

// What the library and the driver's time-synchronisation service agree on. The service stands at the root of the
// tree: it follows ptp4l, holds the domain's state, makes the link-layer ports and hands out dynamic clock identities.

namespace kelvane::abi::time_sync {

inline constexpr std::string_view kServiceClass = "KSChronelDomain";

enum class Selector : std::uint32_t {
  Follow = 0,  ///< Counted: ptp4l is followed while there is such a request or a link-layer port.
  Unfollow = 1,
  /// The inputs are `scalarsOfName` of the interface's name. Counted: the port's service exists from the first request
  /// until the last has been given back.
  AddLinkLayerPort = 2,
  RemoveLinkLayerPort = 3,
  NextDynamicClockID = 4,     ///< One output.
  ReleaseDynamicClockID = 5,  ///< One input, an identifier that the service handed out.
  RegisterCallback = 6,       ///< Asynchronous: an `Event` for each change, in order.
};

/// The first argument of an event. `ASCapableChanged` has a second, 1 for capable and 0 for not.
enum class Event : std::uint64_t { GrandmasterChanged = 0, ASCapableChanged = 1 };

/// The domain's state, as `plistOf` writes it. Setting it replaces the state.
inline constexpr std::string_view kStateKey = "State";
/// Setting a number makes it the grandmaster, and clears the path.
inline constexpr std::string_view kGrandmasterIdentityKey = "GrandmasterIdentity";
/// Setting a dictionary from interface names to port states replaces the states of those ports.
inline constexpr std::string_view kPortsKey = "Ports";
/// A string: where ptp4l is looked for; empty for nowhere.
inline constexpr std::string_view kManagementSocketPathKey = "ManagementSocketPath";

/// A name of any length, eight bytes to a scalar, the last padded with zeros.
std::vector<std::uint64_t> scalarsOfName(std::string_view name);
std::string nameOfScalars(std::span<const std::uint64_t> scalars);

Plist plistOf(const GPTPState& state);
Plist plistOf(const GPTPPortState& port);
/// The state of the port at that interface; the default if it is not listed.
GPTPPortState portIn(const GPTPState& state, std::string_view interfaceName);

/// What is missing or of the wrong kind has its default.
GPTPState stateOf(const Plist& state);
GPTPPortState portStateOf(const Plist& port);

}  // namespace kelvane::abi::time_sync

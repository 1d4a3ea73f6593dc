/*
 * Converts the time-synchronisation state to and from the property lists and scalars that cross
 * between library and driver. Each writer has a reader that uses the same keys, so a field must be
 * added to both. The state's pair calls the port's pair for each entry of the ports dictionary,
 * which is keyed by interface name.
 */
#include "kelvane/platform/abi/internal/time_sync.h"

#include <cstring>

namespace kelvane::abi::time_sync {
namespace {

constexpr std::string_view kClockIdentityKey = "ClockIdentity";
constexpr std::string_view kPathKey = "Path";
constexpr std::string_view kPortNumberKey = "PortNumber";
constexpr std::string_view kASCapableKey = "ASCapable";
constexpr std::string_view kPropagationDelayKey = "PropagationDelay";
constexpr std::string_view kRemoteClockIdentityKey = "RemoteClockIdentity";
constexpr std::string_view kRemotePortNumberKey = "RemotePortNumber";

}  // namespace

std::vector<std::uint64_t> scalarsOfName(std::string_view name) {
  // Rounds up to whole scalars: 3 bytes take one, 9 take two. The elements start as zero, which
  // provides the padding.
  std::vector<std::uint64_t> scalars((name.size() + 7) / 8);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!name.empty()) std::memcpy(scalars.data(), name.data(), name.size());
  return scalars;
}

std::string nameOfScalars(std::span<const std::uint64_t> scalars) {
  std::string name(scalars.size_bytes(), '\0');
  if (!name.empty()) std::memcpy(name.data(), scalars.data(), name.size());
  // Cuts off the padding. A name that fills its last scalar, such as one of 8 bytes, has no zero
  // byte and is kept whole.
  if (const auto end = name.find('\0'); end != std::string::npos) name.resize(end);
  return name;
}

GPTPPortState portIn(const GPTPState& state, std::string_view interfaceName) {
  const auto port = state.ports.find(interfaceName);
  return port == state.ports.end() ? GPTPPortState() : port->second;
}

Plist plistOf(const GPTPPortState& port) {
  Plist plist;
  plist.set(kPortNumberKey, port.portNumber);
  plist.set(kASCapableKey, port.asCapable);
  plist.set(kPropagationDelayKey, port.propagationDelay);
  plist.set(kRemoteClockIdentityKey, port.remoteClockIdentity);
  plist.set(kRemotePortNumberKey, port.remotePortNumber);
  return plist;
}

GPTPPortState portStateOf(const Plist& port) {
  const GPTPPortState defaults;
  return {.portNumber = port[kPortNumberKey].numberOr(defaults.portNumber),
          .asCapable = port[kASCapableKey].numberOr(defaults.asCapable),
          .propagationDelay = port[kPropagationDelayKey].numberOr(defaults.propagationDelay),
          .remoteClockIdentity = port[kRemoteClockIdentityKey].numberOr(defaults.remoteClockIdentity),
          .remotePortNumber = port[kRemotePortNumberKey].numberOr(defaults.remotePortNumber)};
}

Plist plistOf(const GPTPState& state) {
  Plist::Array path(state.path.begin(), state.path.end());
  // Starts as a dictionary so that a state without ports still writes one.
  Plist ports = Plist::Dictionary();
  for (const auto& [name, port] : state.ports) ports.set(name, plistOf(port));
  Plist plist;
  plist.set(kClockIdentityKey, state.clockIdentity);
  plist.set(kGrandmasterIdentityKey, state.grandmasterIdentity);
  plist.set(kPathKey, std::move(path));
  plist.set(kPortsKey, std::move(ports));
  return plist;
}

GPTPState stateOf(const Plist& state) {
  GPTPState result{.clockIdentity = state[kClockIdentityKey].numberOr<std::uint64_t>(),
                   .grandmasterIdentity = state[kGrandmasterIdentityKey].numberOr<std::uint64_t>()};
  // An element that is not a number is replaced by the default, not dropped, so the path keeps its
  // length.
  for (const Plist& identity : state[kPathKey].elements()) result.path.push_back(identity.numberOr<std::uint64_t>());
  // Anything but a dictionary here leaves the result without ports.
  if (const auto* ports = state[kPortsKey].dictionary()) {
    for (const auto& [name, port] : *ports) result.ports.emplace(name, portStateOf(port));
  }
  return result;
}

}  // namespace kelvane::abi::time_sync

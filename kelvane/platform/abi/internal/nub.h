#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

// What the library and the driver agree on about the nub, and about having it loaded.

namespace kelvane::abi {

inline constexpr std::string_view kNubClass = "KSAVBNub";
inline constexpr std::string_view kNubEntityIDKey = "EntityID";

/// The requests to add and remove take one input, `interfaceNameScalar`, and are counted.
enum class NubSelector : std::uint32_t {
  AddAVBClient = 2,
  RemoveAVBClient = 3,
  AddMVRPClient = 4,
  RemoveMVRPClient = 5,
  AddMSRPClient = 6,
  RemoveMSRPClient = 7,
  AddAECPService = 8,
  RemoveAECPService = 9,
  AddACMPService = 10,
  RemoveACMPService = 11,
  AddMAAPService = 12,
  RemoveMAAPService = 13,
  AddADPService = 14,
  RemoveADPService = 15,
  GetMyEntityID = 18,
  NextDynamicEntityModelID = 19,
  ReleaseDynamicEntityModelID = 20,
  NextDynamicEntityID = 21,
  ReleaseDynamicEntityID = 22,
  WantsAudioDriver = 23,
  GetDynamicBaseID = 24,
};

/// Set in every dynamic entity ID and entity model ID.
inline constexpr std::uint64_t kDynamicIDBit = std::uint64_t{1} << 56;

/// How much of an interface's name a request carries. A name of this length stands for all that begin with it.
inline constexpr std::size_t kInterfaceNameScalarLength = 7;

constexpr std::uint64_t interfaceNameScalar(std::string_view name) {
  std::array<char, sizeof(std::uint64_t)> bytes{};
  std::ranges::copy(name.substr(0, kInterfaceNameScalarLength), bytes.begin());
  return std::bit_cast<std::uint64_t>(bytes);
}

inline std::string interfaceNameOfScalar(std::uint64_t scalar) {
  const auto bytes = std::bit_cast<std::array<char, sizeof scalar>>(scalar);
  return {bytes.begin(), std::find(bytes.begin(), bytes.begin() + kInterfaceNameScalarLength, '\0')};
}

// Setting this property of the resources service to this value loads the nub.
inline constexpr std::string_view kResourcesClass = "KSResources";
inline constexpr std::string_view kLoadNubKey = "KSAVB";
inline constexpr std::string_view kLoadNubValue = "KSService";

// A process that may not do so asks this local service, an `OSTServiceProtocol`, to start the nub by this name.
inline constexpr std::string_view kLoaderServiceName = "varnuco.ostrel";
inline constexpr std::string_view kLoaderNubName = "AVBNub";

}  // namespace kelvane::abi

#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kelvane/platform/text.h"

// The network configuration store, which says where AV mode is possible and where it is on. It lives in the process:
// a Linux interface is capable, and off until this process switches it on.

namespace kelvane {

/// The right to change the store. Linux decides by capabilities instead, so it carries nothing.
class Authorization {
 public:
  /// The error is a status to log.
  static std::expected<Authorization, std::uint32_t> create();

 private:
  Authorization() = default;
};

/// One interface's entry in the store.
struct NetworkService {
  std::string interfaceName;
  OptionalString localizedDisplayName;
  std::optional<bool> avCapability;  ///< Absent if the interface is not AV capable; else whether AV mode is on.
};

/// One client's session with the store. Changes are set, committed and then applied. Not thread-safe.
class NetworkPreferences {
 public:
  static std::optional<NetworkPreferences> open(std::string_view clientName,
                                                std::optional<Authorization> authorization = std::nullopt);

  std::optional<NetworkService> serviceForInterface(std::string_view interfaceName) const;

  /// Fails for an interface that is not capable and, with a line in the log, when switching on without CAP_NET_RAW.
  [[nodiscard]] bool setAVCapability(std::string_view interfaceName, bool enabled);
  [[nodiscard]] bool commitChanges();
  /// Puts into effect what has been committed.
  [[nodiscard]] bool applyChanges();

 private:
  using Changes = std::map<std::string, bool>;

  NetworkPreferences() = default;

  Changes set_;
  Changes committed_;
};

/// The steps that are to fail, for tests.
struct NetworkConfigurationFaults {
  std::optional<std::uint32_t> authorizationStatus;
  bool open = false;
  bool set = false;
  bool commit = false;
  bool apply = false;
};

void setNetworkConfigurationFaults(NetworkConfigurationFaults faults);

}  // namespace kelvane

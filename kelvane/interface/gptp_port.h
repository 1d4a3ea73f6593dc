#pragma once

#include <memory>
#include <string>

#include "kelvane/platform/time_sync.h"

namespace kelvane {

class AVBInterface;

/// The gPTP link-layer port of an interface; take it from `AVBInterface::linkLayerPort`. Its values follow the domain.
class AVBgPTPEthernetPort : public CNgPTPEthernetPort {
 public:
  /// Null without an interface, or if the domain has no port on it.
  static std::shared_ptr<AVBgPTPEthernetPort> create(const std::shared_ptr<AVBInterface>& interface);

  AVBgPTPEthernetPort(Key key, const std::shared_ptr<AVBInterface>& interface);
  AVBgPTPEthernetPort(Key key, std::string interfaceName) = delete;

  /// Null once the interface has gone.
  std::shared_ptr<AVBInterface> interface() const { return interface_.lock(); }

 private:
  bool startUp() override;
  void serviceTerminated() override;

  const std::weak_ptr<AVBInterface> interface_;
};

}  // namespace kelvane

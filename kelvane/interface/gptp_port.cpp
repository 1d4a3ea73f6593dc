#include "kelvane/interface/gptp_port.h"

#include "kelvane/interface/interface.h"

namespace kelvane {

std::shared_ptr<AVBgPTPEthernetPort> AVBgPTPEthernetPort::create(const std::shared_ptr<AVBInterface>& interface) {
  return interface ? make<AVBgPTPEthernetPort>(interface) : nullptr;
}

AVBgPTPEthernetPort::AVBgPTPEthernetPort(Key key, const std::shared_ptr<AVBInterface>& interface)
    : CNgPTPEthernetPort(key, interface->interfaceName()), interface_(interface) {}

bool AVBgPTPEthernetPort::startUp() {
  if (!CNgPTPEthernetPort::startUp()) return false;
  startAutomaticPropertyUpdates();
  return true;
}

void AVBgPTPEthernetPort::serviceTerminated() {
  if (const auto owner = interface()) owner->linkLayerPortTerminated(sharedSelf(this));
}

}  // namespace kelvane

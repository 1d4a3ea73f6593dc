#pragma once

#include <memory>

#include "kelvane/interface/interface.h"
#include "kelvane/virtual/virtual_entity.h"

namespace kelvane {

template <class Service>
using ServiceGetter = std::shared_ptr<Service> (AVBInterface::*)();

/// A service of the entity's interface. Null if the interface has gone, or the driver does not offer the service.
template <class Service>
std::shared_ptr<Service> serviceOf(const AVBVirtualEntity& entity, ServiceGetter<Service> getter) {
  const auto interface = entity.interface();
  return interface ? ((*interface).*getter)() : nullptr;
}

}  // namespace kelvane

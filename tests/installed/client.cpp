// A controller and an entity, both subclassed outside the library: the one renames the other.

#include <kelvane/controller/avdecc_controller.h>
#include <kelvane/interface/hardware_interface.h>
#include <kelvane/platform/in_memory_network.h>
#include <kelvane/virtual/virtual_entity.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "named_model.h"

namespace {

using namespace kelvane;

class Renamer : public AVBAVDECCController {
 public:
  using AVBAVDECCController::AVBAVDECCController;

 protected:
  // Makes the interface active and enumerates before reading the model, because the new name is
  // built from the enumerated one: "Device" becomes "Device, renamed". Without a model nothing is
  // sent, and a model without a name would give just ", renamed".
  void addedEntity(const Handle& entity, const std::shared_ptr<AVBInterface>& interface) override {
    entity->makeInterfaceActive(interface);
    entity->enumerate();
    if (const auto model = entity->entityModel()) {
      entity->setObjectOfType(DescriptorType::Entity, 0, 0, model->entityName().value_or("") + ", renamed", 0, {});
    }
  }
};

class Device : public AVBVirtualEntity {
 public:
  using AVBVirtualEntity::AVBVirtualEntity;

  AECPStatus setObjectOfType(DescriptorType, std::uint16_t, std::uint16_t, const std::string& name,
                             std::uint16_t) override {
    // Signals only on the exact string, so the old name must have reached the controller and come
    // back with its suffix.
    if (name == "Device, renamed") renamed.signal();
    return AECPStatus::Success;
  }

  Semaphore renamed;
};

}  // namespace

int main() {
  InMemoryNetwork network;
  network.addInterface({.name = "mem0"});
  network.addInterface({.name = "mem1", .avEnabled = false});  // Which keeps the controller off it.

  const auto interface = AVBEthernetInterface::create("mem1");
  // The device sits on mem1 while the controller is left to mem0, so the two meet only across the
  // in-memory network.
  const auto device = AVBVirtualEntity::create<Device>(namedModel(0xE1, "Device"), interface);
  const auto controller = AVBAVDECCController::create<Renamer>();
  controller->startInterfaceMatching();

  // Exit status 0 needs both a successful publish and the rename within 30 seconds.
  if (device->publishEntity() && device->renamed.waitFor(std::chrono::seconds(30))) return 0;
  std::fputs("The entity was not renamed.\n", stderr);
  return 1;
}

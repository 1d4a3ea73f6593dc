// Linked into a program, this gives it an in-memory "eth0" with one entity on the network, in place of the host's own
// interfaces.

#include <kelvane/interface/hardware_interface.h>
#include <kelvane/platform/in_memory_network.h>
#include <kelvane/virtual/virtual_entity.h>

#include "named_model.h"

namespace {

using namespace kelvane;

struct Simulation {
  Simulation() {
    network.addInterface({.name = "eth0", .avEnabled = false});
    network.addInterface({.name = "far0", .avEnabled = false});
    farInterface = AVBEthernetInterface::create("far0");
    AVBVirtualEntity::create(namedModel(0xE1, "Neighbour"), farInterface)->publishEntity();
  }

  InMemoryNetwork network;
  std::shared_ptr<AVBInterface> farInterface;
};

const Simulation simulation;

}  // namespace

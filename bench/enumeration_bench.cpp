// Enumeration: its cost for each descriptor between two processes on a veth pair, against bare packet sockets with as
// many exchanges in flight; and the threads and memory that a thousand entities take.

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/report.h"
#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/semaphore.h"
#include "kelvane/virtual/virtual_entity.h"
#include "tests/support/bare_socket.h"
#include "tests/support/process_facts.h"
#include "tests/support/sample_models.h"

namespace kelvane::bench {
namespace {

using test::Arguments;
using test::Wire;

constexpr int kRuns = 15;
constexpr std::size_t kInFlight = 8;
constexpr std::size_t kSmallModel = 1000;
constexpr std::size_t kLargeModel = 8000;
constexpr std::size_t kDescriptorsBesideControls = 17;

// The frames of a bare exchange are as long as a READ_DESCRIPTOR command and its response for a CONTROL.
constexpr std::uint16_t kExperimentalEtherType = 0x88B5;
constexpr std::size_t kCommandSize = 60;
constexpr std::size_t kResponseSize = 160;

// Lets its owner wait for entities to be discovered.
class Controller : public AVBAVDECCController {
 public:
  using AVBAVDECCController::AVBAVDECCController;

  void waitForNextEntity() {
    if (!added_.waitFor(test::kPatience)) throw std::runtime_error("an entity was not discovered");
  }

 private:
  // The entities are to be found across the network, though they live in this process.
  void didAddLocalEntity(const Record& /*record*/, const Discovery& /*discovery*/) override {}

  void addedEntity(const Handle& entity, const std::shared_ptr<AVBInterface>& /*interface*/) override {
    if (entity->makeFirstInterfaceActive()) added_.signal();
  }

  Semaphore added_;
};

std::shared_ptr<Controller> startController(const char* interfaceName) {
  auto controller = AVBAVDECCController::create<Controller>();
  controller->startInterfaceMatching();
  controller->interfaceWithName(interfaceName)->entityDiscovery()->discoverEntities();
  return controller;
}

// The interface holds the entity.
void publish(const std::shared_ptr<AVBInterface>& interface, std::uint64_t entityID, std::size_t descriptors) {
  const auto model = test::audioEntity(entityID, descriptors - kDescriptorsBesideControls);
  if (!AVBVirtualEntity::create(model, interface)->publishEntity()) throw std::runtime_error("cannot publish");
}

void enumerate(AVBAVDECCEntity& entity) {
  entity.enumerate();
  if (!entity.entityModel()) throw std::runtime_error("an enumeration failed");
}

Bytes bareFrame(std::uint64_t destination, std::uint64_t source, std::size_t size) {
  Bytes frame(size);
  ByteWriter(frame).u48(destination).u48(source).u16(kExperimentalEtherType);
  return frame;
}

const test::Peer kBareResponder("bare-responder", [](const Arguments&) {
  test::BareSocket socket(Wire::kInterfaceB, kExperimentalEtherType);
  const Bytes response = bareFrame(Wire::kAddressA, Wire::kAddressB, kResponseSize);
  test::say("ready");
  while (!socket.receive().empty()) socket.send(response);
  return 0;
});

const test::Peer kBareRequester("bare-requester", [](const Arguments&) {
  test::BareSocket socket(Wire::kInterfaceA, kExperimentalEtherType);
  const Bytes command = bareFrame(Wire::kAddressB, Wire::kAddressA, kCommandSize);
  const auto exchange = [&] {
    for (std::size_t sent = 0; sent < kLargeModel + kInFlight; ++sent) {
      if (sent >= kInFlight && socket.receive().empty()) throw std::runtime_error("a frame was lost");
      if (sent < kLargeModel) socket.send(command);
    }
  };
  test::say("%.9f", bestSeconds(kRuns, exchange));
  return 0;
});

// Each entity's ID is its number of descriptors.
const test::Peer kPublisher("publisher", [](const Arguments&) {
  test::enableAVMode(Wire::kInterfaceB);
  const auto interface = AVBEthernetInterface::create(Wire::kInterfaceB);
  for (const std::size_t size : {kSmallModel, kLargeModel}) publish(interface, size, size);
  test::say("ready");
  test::hear();
  return 0;
});

const test::Peer kEnumerator("enumerator", [](const Arguments&) {
  test::enableAVMode(Wire::kInterfaceA);
  const auto controller = startController(Wire::kInterfaceA);
  controller->waitForNextEntity();
  controller->waitForNextEntity();
  for (const std::size_t size : {kSmallModel, kLargeModel}) {
    const auto entity = controller->entityForEntityID(size);
    test::say("%.9f", bestSeconds(kRuns, [&] { enumerate(*entity); }));
    if (test::allDescriptors(entity->entityModel()).size() != size) return 1;
  }
  return 0;
});

// The figures that `client` prints while `server` runs at the other end.
std::vector<double> figuresOf(const Wire& wire, const test::Peer& server, const test::Peer& client) {
  test::ChildProcess serving = server.start(wire.b);
  if (!serving.waitForLine("ready")) throw std::runtime_error("the server did not start");
  test::ChildProcess asking = client.start(wire.a);
  std::vector<double> figures;
  for (const std::string& line : asking.readAllLines()) figures.push_back(std::stod(line));
  if (asking.finish() != 0) throw std::runtime_error("the client failed");
  return figures;
}

void measureOnTheWire() {
  if (const std::string reason = test::whyNoWire(); !reason.empty()) {
    std::printf("enumeration on veth skipped: %s\n", reason.c_str());
    return;
  }
  const Wire wire;
  const double bare = figuresOf(wire, kBareResponder, kBareRequester).at(0);
  const std::vector<double> ours = figuresOf(wire, kPublisher, kEnumerator);
  reportRatio("enumeration on veth, per descriptor", ours.at(1) / kLargeModel * 1e6, "bare exchange, 8 in flight",
              bare / kLargeModel * 1e6, "us", 4);
  reportRatio("enumeration of 8,000 descriptors", ours.at(1) * 1e3, "of 1,000", ours.at(0) * 1e3, "ms", 10);
}

void measureManyEntities() {
  constexpr std::size_t kEntities = 1000;
  constexpr std::size_t kDescriptors = 20;

  InMemoryNetwork network;
  network.addInterface({.name = "devices"});
  const auto devices = AVBEthernetInterface::create("devices");
  for (std::uint64_t entityID = 1; entityID <= kEntities; ++entityID) publish(devices, entityID, kDescriptors);

  std::size_t threads = 0;
  const auto countThreads = [&] { threads = std::max(threads, test::threadCount()); };
  const std::size_t memoryBefore = test::residentBytes();
  network.addInterface({.name = "controller"});
  const auto controller = startController("controller");
  for (std::size_t count = 0; count < kEntities; ++count, countThreads()) controller->waitForNextEntity();
  for (const auto& [entityID, entity] : controller->entities()) {
    enumerate(*entity);
    countThreads();
  }
  const auto growth = static_cast<double>(test::residentBytes() - memoryBefore);
  reportLimit("threads with 1,000 entities", static_cast<double>(threads), "", 39);
  reportLimit("memory for a handle and 20 descriptors", growth / kEntities / 1000, "KB", 100);
}

}  // namespace
}  // namespace kelvane::bench

int main() {
  kelvane::bench::measureOnTheWire();
  kelvane::bench::measureManyEntities();
}

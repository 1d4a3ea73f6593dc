// A minute in the life of a bad network. Three controllers send commands at random to 50 entities while frames are
// lost, repeated and reordered, and while entities, controllers, services and interfaces come and go. It fails unless
// every command completes once, nothing hangs, memory and threads level off, and all that was taken is given back.
//
//     soak_bench [seconds]
//
// Under the address sanitizer, set ASAN_OPTIONS=quarantine_size_mb=16, or freed memory will pass for growth.

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <numeric>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "bench/report.h"
#include "examples/audio_entity.h"
#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/controller/completion.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/platform/abi/internal/adp.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/abi/streams.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/log.h"
#include "tests/support/hex.h"
#include "tests/support/process_facts.h"

namespace kelvane::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kControllers = 3;
constexpr int kStations = 5;
constexpr int kEntitiesPerStation = 10;
// Losing a service or an interface wipes out what had leaked there, so the first stations lose only their entities.
constexpr int kSteadyStations = 2;

constexpr auto kDefaultLength = 60s;
constexpr auto kSettlingTime = 30s;  // Longer than any chain of timeouts, and than an advertisement lasts.
constexpr auto kHangTime = 60s;
constexpr double kMillion = 1e6;

constexpr std::array kServiceClasses{abi::adp::kServiceClass,         abi::control::kAECPServiceClass,
                                     abi::control::kACMPServiceClass, abi::maap::kServiceClass,
                                     abi::mrp::kTalkerClass,          abi::mrp::kListenerClass,
                                     abi::mrp::kDomainClass,          abi::stream_manager::kServiceClass};

std::size_t below(std::size_t limit) {
  thread_local std::minstd_rand random(std::random_device{}());
  return random() % limit;
}

auto& anyOf(auto& range) { return *std::next(range.begin(), static_cast<std::ptrdiff_t>(below(range.size()))); }

void waitUntil(auto condition) {
  const TimePoint deadline = Clock::now() + kSettlingTime;
  while (!condition() && Clock::now() < deadline) Clock::sleepFor(200ms);
}

struct {
  std::atomic<int> sent, succeeded, open, miscompleted;  // Commands.
  std::atomic<int> enumerations, connections;
  std::atomic<int> objects;  // Controllers and entities that are alive.
} tally;

// Counts its owner among the living.
struct Counted {
  Counted() { ++tally.objects; }
  ~Counted() { --tally.objects; }
};

struct Controller : AVBAVDECCController, Counted {
  using AVBAVDECCController::AVBAVDECCController;
};

struct Entity : example::AudioEntity, Counted {
  using AudioEntity::AudioEntity;
};

// Commands

// Lives for as long as the library holds a command's handler, and then judges how often that was called.
struct Receipt {
  Receipt() { ++tally.open; }
  ~Receipt() {
    tally.miscompleted += calls != (accepted ? 1 : 0);
    --tally.open;
  }

  bool accepted = false;
  std::atomic<int> calls = 0;
};

void command(auto send, auto onSuccess) {
  const auto receipt = std::make_shared<Receipt>();
  receipt->accepted = send([receipt, onSuccess](const auto& error, const auto& response) {
    ++receipt->calls;
    if (!succeeded(error, response)) return;
    ++tally.succeeded;
    onSuccess(response);
  });
  tally.sent += receipt->accepted;
}

void command(auto send) {
  command(send, [](const auto&) {});
}

// Disconnects the entity's input if it is connected, and otherwise connects it.
void toggleConnection(const std::shared_ptr<AVBAVDECCEntity>& entity, std::uint64_t talkerID) {
  const auto toggle = [=](const AVB17221ACMPMessage& state) {
    if (state.connectionCount() != 0) {
      command(
          [&](auto done) { return entity->disconnectInputStreamWithUniqueIndex(0, state.talkerEntityID(), 0, done); });
    } else {
      command([&](auto done) { return entity->connectInputStreamWithUniqueIndex(0, talkerID, 0, false, false, done); },
              [](const auto&) { ++tally.connections; });
    }
  };
  command([&](auto done) { return entity->getInputStreamStateWithUniqueIndex(0, done); }, toggle);
}

// More commands than a handle lets into flight at once.
void sendBurst(AVBAVDECCEntity& entity) {
  for (std::uint8_t gain = 0; gain < 6; ++gain) {
    command([&](auto done) { return entity.setControlWithIndex(0, Bytes{0, gain}, done); });
    command([&](auto done) { return entity.getOutputStreamInfoWithIndex(0, done); });
  }
  command([&](auto done) { return entity.setObjectOfType(DescriptorType::Entity, 0, 0, "Soaked", 0, done); });
}

void doSomething(const AVBAVDECCController& controller) {
  const auto entities = controller.entities();
  if (entities.empty()) return;
  const auto& entity = anyOf(entities).second;
  entity->makeNextInterfaceActive();

  const std::size_t percent = below(100);
  if (percent < 5) {
    entity->enumerate();
    tally.enumerations += entity->entityModel() != nullptr;
    if (!entity->acquire()) return;
    sendBurst(*entity);
    entity->relinquish();
  } else if (percent < 15) {
    command([&](auto done) { return entity->registerForUnsolicitedNotificationsWithCompletionHandler(done); });
  } else if (percent < 45) {
    toggleConnection(entity, anyOf(entities).first);
  } else {
    sendBurst(*entity);
  }
}

// One controller after another, each dropped with its commands in flight.
void control(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    const auto controller = AVBAVDECCController::create<Controller>();
    controller->startInterfaceMatching();
    const TimePoint end = Clock::now() + 3s + below(8) * 1s;
    while (!stop.stop_requested() && Clock::now() < end) {
      Clock::sleepFor(10ms);
      doSomething(*controller);
    }
  }
}

// How many times an entity answers both AECP and ACMP, trying each over every interface on which it is seen.
int roadsThatWork(const AVBAVDECCController& controller) {
  int working = 0;
  for (const auto& [entityID, entity] : controller.entities()) {
    for (const auto& seen : entity->interfaces()) {
      int answers = 0;
      const auto count = [&](const auto& error, const auto& response) { answers += succeeded(error, response); };
      entity->makeInterfaceActive(seen.interface());
      sendAndWait([&](auto done) { return entity->entityAvailableWithCompletionHandler(done); }, count);
      sendAndWait([&](auto done) { return entity->getInputStreamStateWithUniqueIndex(0, done); }, count);
      working += answers == 2;
    }
  }
  return working;
}

// Devices

// An entity, published under a dynamic ID for as long as this lives.
class Device {
 public:
  explicit Device(const std::shared_ptr<AVBInterface>& interface)
      : entity_(AVBVirtualEntity::create<Entity>(example::audioModel(*interface, entityID_), interface)) {
    entity_->publishEntity();
  }

  ~Device() {
    entity_->unpublishEntity();
    AVBCentralManager::releaseDynamicEntityID(entityID_);
  }

 private:
  const std::uint64_t entityID_ = AVBCentralManager::nextAvailableDynamicEntityID();
  const std::shared_ptr<Entity> entity_;
};

struct Station {
  Station(InMemoryNetwork& network, int number)
      : hardware{.name = "mem" + std::to_string(number)}, steady(number < kSteadyStations) {
    hardware.macAddress = network.addInterface(hardware);
    interface = AVBEthernetInterface::create(hardware.name);
    while (devices.size() < kEntitiesPerStation) devices.emplace_back(interface);
  }

  InMemoryNetwork::Interface hardware;
  bool steady;
  std::shared_ptr<AVBInterface> interface;
  std::deque<Device> devices;
};

void disturb(const std::stop_token& stop, InMemoryNetwork& network, Station& station) {
  const std::string& name = station.hardware.name;
  const auto pause = [] { Clock::sleepFor(below(1000) * 1ms); };
  for (; !stop.stop_requested(); pause()) {
    const std::size_t percent = station.steady ? 100 : below(100);
    if (percent < 10) {
      network.removeInterface(name);
      pause();
      network.addInterface(station.hardware);
    } else if (percent < 15) {
      network.setConnected(name, false);
      pause();
      network.setConnected(name, true);
    } else if (percent < 50) {
      network.terminateService(name, anyOf(kServiceClasses));
      pause();
      network.republishServices(name);
    } else {
      station.devices.pop_front();
      station.devices.emplace_back(station.interface);
    }
  }
}

// What is held

// A pool hands out its lowest free numbers, so a batch taken from it shows which are in use.
std::set<std::uint64_t> lowestFree(auto take, auto giveBack) {
  constexpr std::size_t kBatch = 256;
  std::set<std::uint64_t> numbers;
  for (std::size_t i = 0; i < kBatch; ++i) numbers.insert(take());
  for (const std::uint64_t number : numbers) giveBack(number);
  return numbers;
}

std::set<std::uint64_t> freeEntityIDs() {
  return lowestFree(AVBCentralManager::nextAvailableDynamicEntityID, AVBCentralManager::releaseDynamicEntityID);
}

std::size_t streamIndexesInUse(AVBInterfaceStreamingManager& manager) {
  const auto free = lowestFree([&] { return manager.nextAvailableStreamIndex().value(); },
                               [&](std::uint64_t index) { manager.releaseStreamIndex(index).value(); });
  return *free.rbegin() + 1 - free.size();
}

// Probes the whole MAAP pool. Each station that holds any of it answers once.
std::size_t addressHolders(InMemoryNetwork& network) {
  constexpr std::size_t kEtherTypeOffset = 12;
  constexpr std::uint32_t kMAAPDefend = 0x22F0FE02;
  const auto tap = network.addTap();
  tap->send(test::hex("91e0f000ff00 0200000000ff 22f0 fe010810 0000000000000000 91e0f0000000 fe00 000000000000 0000"));
  Clock::sleepFor(500ms);
  return std::ranges::count_if(
      tap->take(), [](ByteView frame) { return ByteReader(frame.subspan(kEtherTypeOffset)).u32() == kMAAPDefend; });
}

struct Holdings {
  std::size_t objects = 0, entityIDs = 0, streamIndexes = 0, addressHolders = 0, declarations = 0, bandwidth = 0;

  bool operator==(const Holdings&) const = default;
};

Holdings takeStock(InMemoryNetwork& network, const std::deque<Station>& stations, std::set<std::uint64_t> freeAtFirst) {
  for (const std::uint64_t entityID : freeEntityIDs()) freeAtFirst.erase(entityID);
  Holdings held{.objects = static_cast<std::size_t>(tally.objects),
                .entityIDs = freeAtFirst.size(),
                .addressHolders = addressHolders(network)};
  for (const Station& station : stations) {
    AVBInterface& interface = *station.interface;
    held.streamIndexes += streamIndexesInUse(*interface.streamingManager());
    held.declarations += interface.msrpTalker()->localAttributes().value().size();
    held.declarations += interface.msrpListener()->localAttributes().value().size();
    const auto manager = AVBInterfaceStreamingManager::ksregMatchingDictionaryForInterfaceName(station.hardware.name);
    held.bandwidth +=
        findService(manager).property(abi::stream_manager::kAllocatedBandwidthKey).numberOr<std::size_t>();
  }
  return held;
}

// The verdict

bool passed = true;

void atMost(const char* name, double figure, const char* unit, double limit) {
  reportLimit(name, figure, unit, limit);
  passed &= figure <= limit;
}

// A soak in which something never happened has shown nothing about it.
void happened(const char* name, double figure) {
  std::printf("%-44s %10.6g     | more than 0: %s\n", name, figure, verdict(figure > 0));
  passed &= figure > 0;
}

void givenBack(const std::string& name, double whileBusy, double atEnd) {
  happened((name + ", while busy").c_str(), whileBusy);
  atMost((name + ", at the end").c_str(), atEnd, "", 0);
}

// The first third of the samples is the warming up.
void levelsOff(const char* name, const std::vector<double>& samples, const char* unit, double tolerance) {
  const auto third = std::ssize(samples) / 3;
  const auto mean = [&](auto first) { return std::accumulate(first, first + third, 0.0) / static_cast<double>(third); };
  const double middle = mean(samples.end() - 2 * third);
  const double last = mean(samples.end() - third);
  reportRatio(name, last, "middle third", middle, unit, tolerance);
  passed &= last <= tolerance * middle;
}

double heapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / kMillion; }

void soak(Duration length) {
  InMemoryNetwork network;
  const auto freeAtFirst = freeEntityIDs();
  std::deque<Station> stations;
  for (int number = 0; number < kStations; ++number) stations.emplace_back(network, number);

  // It lives through everything, and must find the whole network in order afterwards.
  auto witness = AVBAVDECCController::create<Controller>();
  witness->startInterfaceMatching();

  std::vector<double> memory, threads;
  network.setConditions({.loss = 0.02, .duplication = 0.01, .jitter = 2ms});
  std::vector<std::jthread> actors;
  for (int i = 0; i < kControllers; ++i) actors.emplace_back(control);
  for (Station& station : stations) actors.emplace_back(disturb, std::ref(network), std::ref(station));
  for (const TimePoint end = Clock::now() + length; Clock::now() < end; Clock::sleepFor(100ms)) {
    memory.push_back(static_cast<double>(test::residentBytes()) / kMillion);
    threads.push_back(static_cast<double>(test::threadCount()));
  }
  for (std::jthread& actor : actors) actor.request_stop();
  actors.clear();

  network.setConditions({});
  waitUntil([] { return tally.open == 0; });
  int brokenRoads = 0;
  waitUntil([&] { return (brokenRoads = kStations * kStations * kEntitiesPerStation - roadsThatWork(*witness)) == 0; });
  witness.reset();
  const Holdings busy = takeStock(network, stations, freeAtFirst);
  for (Station& station : stations) station.devices.clear();
  Holdings left;
  waitUntil([&] { return (left = takeStock(network, stations, freeAtFirst)) == Holdings(); });

  happened("commands sent", tally.sent);
  happened("commands that succeeded", tally.succeeded);
  happened("enumerations", tally.enumerations);
  happened("connections", tally.connections);
  atMost("commands still open", tally.open, "", 0);
  atMost("commands not completed exactly once", tally.miscompleted, "", 0);
  atMost("roads to an entity that stay broken", std::abs(brokenRoads), "", 0);
  levelsOff("resident memory, last third", memory, "MB", 1.15);
  levelsOff("threads, last third", threads, "", 1.5);
  givenBack("controllers and entities", busy.objects, left.objects);
  givenBack("entity IDs", busy.entityIDs, left.entityIDs);
  givenBack("stream indexes", busy.streamIndexes, left.streamIndexes);
  givenBack("stations with MAAP addresses", busy.addressHolders, left.addressHolders);
  givenBack("MSRP declarations", busy.declarations, left.declarations);
  givenBack("reserved Mbit/s", busy.bandwidth / kMillion, left.bandwidth / kMillion);
}

// With the network gone too, the process is as it was but for the pool's own workers and the driver.
void checkRest(double heapAtFirst) {
  constexpr double kHeapAllowance = 3;  // The allocator's own caches count as in use.
  const std::size_t threadLimit = std::thread::hardware_concurrency() + 6;
  waitUntil([&] { return test::threadCount() <= threadLimit && heapMegabytes() <= heapAtFirst + kHeapAllowance; });
  atMost("threads at rest", test::threadCount(), "", threadLimit);
  atMost("heap not given back", heapMegabytes() - heapAtFirst, "MB", kHeapAllowance);
}

int run(Duration length) {
  setLogSink([](const LogRecord&) {});
  Semaphore finished;
  const std::jthread watchdog([&] {
    if (finished.waitFor(length + 4 * kSettlingTime + kHangTime)) return;
    std::fputs("The soak hangs.\n", stderr);
    std::abort();
  });
  const double heapAtFirst = heapMegabytes();
  soak(length);
  checkRest(heapAtFirst);
  finished.signal();
  return passed ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace kelvane::bench

int main(int argc, char** argv) {
  using kelvane::bench::kDefaultLength;
  return kelvane::bench::run(argc > 1 ? std::chrono::seconds(std::max(std::atoi(argv[1]), 1)) : kDefaultLength);
}

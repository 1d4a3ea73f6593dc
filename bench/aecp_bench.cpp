// What an AECP round trip between two processes on a veth pair costs, beside a bare packet socket's ping-pong of the
// same frame, and what a flood of commands does to a slow entity's memory.

#include <sstream>

#include "bench/report.h"
#include "kelvane/platform/semaphore.h"
#include "tests/support/bare_socket.h"
#include "tests/support/control_peers.h"
#include "tests/support/hex.h"
#include "tests/support/process_facts.h"

namespace {

using namespace kelvane;
using namespace kelvane::test;
using namespace std::chrono_literals;
using std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr std::size_t kWindow = 1000;  // The round trips around the 1,000th and the 100,000th that stand for them.
constexpr std::size_t kEarly = 1000;
constexpr std::size_t kLate = 100'000;
constexpr std::size_t kRoundTrips = kLate + kWindow / 2;
constexpr std::size_t kFloodSize = 1'000'000;
constexpr std::uint16_t kAVTP = 0x22F0;

Bytes commandFrame() {
  return hex("02000000000b 02000000000a 22f0 fb000014 a0a0000000000002 c0c0000000000001 0000 0004 00*22");
}

// Says the mean microseconds of all round trips, of the early ones and of the late ones. `times` has the start of each,
// and the end of the last.
void sayCosts(const std::vector<steady_clock::time_point>& times) {
  const auto mean = [&](std::size_t first, std::size_t count) {
    return std::chrono::duration<double, std::micro>(times[first + count] - times[first]).count() / count;
  };
  say("%f %f %f", mean(0, kRoundTrips), mean(kEarly - kWindow / 2, kWindow), mean(kLate - kWindow / 2, kWindow));
}

const Peer kBareEcho("bare-echo", [](const Arguments&) {
  BareSocket socket(Wire::kInterfaceB, kAVTP);
  Bytes response = commandFrame();
  std::swap_ranges(response.begin(), response.begin() + 6, response.begin() + 6);
  say("ready");
  while (!socket.receive().empty()) socket.send(response);
  return 0;
});

const Peer kBarePinger("bare-pinger", [](const Arguments&) {
  BareSocket socket(Wire::kInterfaceA, kAVTP);
  const Bytes command = commandFrame();
  std::vector<steady_clock::time_point> times(kRoundTrips + 1, steady_clock::now());
  for (std::size_t i = 1; i < times.size(); ++i) {
    socket.send(command);
    if (socket.receive().empty()) return 1;
    times[i] = steady_clock::now();
  }
  sayCosts(times);
  return 0;
});

class SlowEntity : public EchoingEntity {
  bool AECPDidReceiveCommand(const AVB17221AECPMessage& command,
                             const std::shared_ptr<AVB17221AECPInterface>& service) override {
    Clock::sleepFor(1ms);
    return EchoingEntity::AECPDidReceiveCommand(command, service);
  }
};

// Says how much memory it holds, at first and whenever it is asked.
const Peer kEntity("entity", [](const Arguments& arguments) {
  enableAVMode(Wire::kInterfaceB);
  const auto interface = AVBInterface::create(Wire::kInterfaceB);
  const auto entity = arguments.empty() ? std::make_shared<EchoingEntity>() : std::make_shared<SlowEntity>();
  interface->aecp()->setCommandHandler(entity, kTalkerID);
  do {
    say("%zu", residentBytes());
  } while (hear());
  return 0;
});

// Each command is sent by the completion of the one before.
const Peer kController("controller", [](const Arguments&) {
  enableAVMode(Wire::kInterfaceA);
  const auto interface = AVBInterface::create(Wire::kInterfaceA);
  const auto aecp = interface->aecp();
  const auto command = aemCommand(Bytes(8));
  std::vector<steady_clock::time_point> times(kRoundTrips + 1, steady_clock::now());
  std::size_t completed = 0;
  Semaphore finished;
  const std::function<void()> sendNext = [&] {
    aecp->sendAEMCommand(command, AVBMACAddress::fromInteger(Wire::kAddressB), [&](const auto& error, const auto&) {
      if (!error->is(KSReturn::Success)) return finished.signal();
      times[++completed] = steady_clock::now();
      completed < kRoundTrips ? sendNext() : finished.signal();
    });
  };
  sendNext();
  finished.wait();
  if (completed < kRoundTrips) return 1;
  sayCosts(times);
  return 0;
});

struct Costs {
  double all = std::numeric_limits<double>::infinity();
  double early = all;
  double late = all;
};

// Runs a pair of fresh processes, and keeps in `best` the least disturbed of each figure.
void measure(const Wire& wire, const Peer& sender, const Peer& responder, Costs& best) {
  ChildProcess responding = responder.start(wire.b);
  responding.readLine().value();
  std::istringstream figures(sender.start(wire.a).readLine(10min).value());
  for (double* figure : {&best.all, &best.early, &best.late}) {
    double value = 0;
    figures >> value;
    *figure = std::min(*figure, value);
  }
}

void measureRoundTrips(const Wire& wire) {
  Costs bare, library;
  for (int run = 0; run < kRuns; ++run) {
    measure(wire, kBarePinger, kBareEcho, bare);
    measure(wire, kController, kEntity, library);
  }
  bench::reportRatio("AECP round trip", library.all, "packet-socket ping-pong", bare.all, "us", 4);
  bench::reportRatio("the 100,000th command", library.late, "the 1,000th", library.early, "us", 1);
  std::printf("(noise: the same two stretches of the ping-pong differ by %.2fx)\n", bare.late / bare.early);
}

void measureFlood(const Wire& wire) {
  ChildProcess entity = kEntity.start(wire.b, {"slow"});
  const double before = std::stod(entity.readLine().value());
  BareSocket socket(Wire::kInterfaceA, kAVTP, &wire.a);
  const Bytes command = commandFrame();
  for (std::size_t i = 0; i < kFloodSize; ++i) socket.send(command);
  entity.writeLine("now");
  const double growth = std::stod(entity.readLine().value()) - before;
  bench::reportLimit("growth under a flood of 1,000,000 commands", growth / (1 << 20), "MB", 4);
}

}  // namespace

int main() {
  if (const std::string reason = whyNoWire(); !reason.empty()) {
    std::printf("Skipped: %s\n", reason.c_str());
    return 0;
  }
  const Wire wire;
  measureRoundTrips(wire);
  measureFlood(wire);
}

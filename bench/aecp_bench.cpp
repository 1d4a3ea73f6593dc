// What an AECP round trip between two processes on a veth pair costs, beside a bare packet socket's ping-pong of the
// same frame, and what a flood of commands does to a slow entity's memory.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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
constexpr std::size_t kEarly = 1000;  // The commands whose costs are compared, from a line fitted to all of them.
constexpr std::size_t kLate = 100'000;
constexpr std::size_t kRoundTrips = kLate;
constexpr std::size_t kBlock = 1000;  // Round trips whose median stands for them in that fit, so that no stall does.
constexpr std::size_t kBlocks = kRoundTrips / kBlock;
constexpr std::size_t kFloodSize = 1'000'000;
constexpr std::uint16_t kAVTP = 0x22F0;

Bytes commandFrame() {
  return hex("02000000000b 02000000000a 22f0 fb000014 a0a0000000000002 c0c0000000000001 0000 0004 00*22");
}

// Says the mean microseconds of all round trips, and then the median of each block of them. `times` has the start of
// each, and the end of the last.
void sayCosts(const std::vector<steady_clock::time_point>& times) {
  const auto micro = [](steady_clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
  };
  std::string line = std::to_string(micro(times.back() - times.front()) / kRoundTrips);
  std::vector<double> block(kBlock);
  for (std::size_t first = 0; first < kRoundTrips; first += kBlock) {
    for (std::size_t i = 0; i < kBlock; ++i) block[i] = micro(times[first + i + 1] - times[first + i]);
    std::ranges::nth_element(block, block.begin() + kBlock / 2);
    line += " " + std::to_string(block[kBlock / 2]);
  }
  say("%s", line.c_str());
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
  double all = std::numeric_limits<double>::infinity();  // The mean of the least disturbed run.
  std::vector<std::vector<double>> blocks;               // The block medians of each run.
};

// Runs a pair of fresh processes, and adds what they measured to `costs`.
void measure(const Wire& wire, const Peer& sender, const Peer& responder, Costs& costs) {
  ChildProcess responding = responder.start(wire.b);
  responding.readLine().value();
  std::istringstream figures(sender.start(wire.a).readLine(10min).value());
  double all = 0;
  figures >> all;
  costs.all = std::min(costs.all, all);
  auto& blocks = costs.blocks.emplace_back(kBlocks);
  for (double& block : blocks) figures >> block;
}

double median(std::vector<double> values) {
  std::ranges::nth_element(values, values.begin() + values.size() / 2);
  return values[values.size() / 2];
}

// The cost of the early and of the late command on a line through the block medians of every run. It is the line whose
// slope is the median of the slopes between all pairs of blocks, which a run's change of pace (when a thread moves, or
// a core slows) tilts far less than it would a least-squares line.
struct Fit {
  double early = 0;
  double late = 0;

  double growth() const { return late / early; }
};

Fit fit(const std::vector<std::vector<double>>& runs) {
  std::vector<std::pair<double, double>> points;
  for (const auto& blocks : runs) {
    for (std::size_t i = 0; i < blocks.size(); ++i) points.emplace_back((i + 0.5) * kBlock, blocks[i]);
  }
  std::vector<double> slopes;
  for (const auto& [x, y] : points) {
    for (const auto& [laterX, laterY] : points) {
      if (laterX > x) slopes.push_back((laterY - y) / (laterX - x));
    }
  }
  const double slope = median(std::move(slopes));
  std::vector<double> intercepts;
  for (const auto& [x, y] : points) intercepts.push_back(y - slope * x);
  const double intercept = median(std::move(intercepts));
  return {intercept + slope * kEarly, intercept + slope * kLate};
}

// The standard error of a fit's growth, from fits that each leave one run out.
double standardError(const std::vector<std::vector<double>>& runs) {
  std::vector<double> growths;
  for (std::size_t left = 0; left < runs.size(); ++left) {
    auto others = runs;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(left));
    growths.push_back(fit(others).growth());
  }
  const double n = static_cast<double>(growths.size());
  double mean = 0, squares = 0;
  for (const double growth : growths) mean += growth / n;
  for (const double growth : growths) squares += (growth - mean) * (growth - mean);
  return std::sqrt((n - 1) / n * squares);
}

void measureRoundTrips(const Wire& wire) {
  Costs bare, library;
  for (int run = 0; run < kRuns; ++run) {
    measure(wire, kBarePinger, kBareEcho, bare);
    measure(wire, kController, kEntity, library);
  }
  bench::reportRatio("AECP round trip", library.all, "packet-socket ping-pong", bare.all, "us", 4);

  // The cost of a command must not grow with the number sent: by the 100,000th it grows no more than the ping-pong's,
  // by the same measure, beyond what the scatter of the runs can account for.
  const Fit ours = fit(library.blocks), theirs = fit(bare.blocks);
  const double noise = 2 * std::hypot(standardError(library.blocks), standardError(bare.blocks));
  bench::reportRatioWithin("growth to the 100,000th command", ours.growth(), "the ping-pong's", theirs.growth(), "x", 1,
                           noise);
  std::printf("(fitted: the 1,000th command %.2f us, the 100,000th %.2f us; the ping-pong's %.2f and %.2f us)\n",
              ours.early, ours.late, theirs.early, theirs.late);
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

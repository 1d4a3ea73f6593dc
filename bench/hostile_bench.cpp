// What a million hostile frames, each from a new controller, do to the memory of the `publish` example on a veth pair.

#include <array>
#include <csignal>
#include <random>

#include "bench/report.h"
#include "tests/support/bare_socket.h"
#include "tests/support/process_facts.h"

namespace {

using namespace kelvane;
using namespace kelvane::test;
using namespace std::chrono_literals;

constexpr std::uint64_t kEntityID = 0xE1;
constexpr std::size_t kFrames = 1'000'000;
constexpr std::size_t kBurst = 2000;  // With a question after each, so that the kernel need not drop the rest.
constexpr std::uint16_t kAVTP = 0x22F0;
constexpr std::uint8_t kAECP = 0xFB;
constexpr std::uint8_t kACMP = 0xFC;

class Attacker {
 public:
  /// Until `acquiring`, nobody acquires or locks the entity, which would make most later commands cheap to refuse.
  Bytes next(bool acquiring) {
    ++controller_;
    return below(3) == 0 ? connectionCommand() : modelCommand(acquiring);
  }

  static Bytes frame(std::uint8_t subtype, std::uint64_t messageType, ByteView body) {
    Bytes bytes(26 + body.size());
    ByteWriter writer(bytes);
    writer.u48(subtype == kAECP ? Wire::kAddressA : 0x91E0F0010000).u48(Wire::kAddressB).u16(kAVTP);
    writer.u8(subtype).number(messageType, 1).number(body.size(), 2).u64(kEntityID).bytes(body);
    return bytes;
  }

 private:
  std::uint64_t below(std::uint64_t limit) { return random_() % limit; }

  // Mostly for a descriptor that exists, with arguments of any length that are zero or noise.
  Bytes modelCommand(bool acquiring) {
    constexpr std::array<std::uint16_t, 8> kTypes{0x00, 0x02, 0x05, 0x06, 0x09, 0x1A, 0x24, 0xFFFF};
    Bytes body(16 + below(below(8) == 0 ? 1400 : 100));
    if (below(2) == 0) std::ranges::generate(body, [&] { return static_cast<std::uint8_t>(random_()); });
    ByteWriter writer(body);
    writer.u64(controller_).number(controller_, 2).number(acquiring ? below(0x4C) : 2 + below(0x4A), 2);
    writer.u16(kTypes[below(kTypes.size())]).u16(0);
    if (below(8) == 0) body.resize(below(body.size()));
    return frame(kAECP, below(16) == 0 ? below(16) : 0, body);
  }

  // The entity is the talker, the listener or both; a stranger never answers.
  Bytes connectionCommand() {
    const auto party = [&] { return below(3) == 0 ? controller_ : kEntityID; };
    Bytes body(44);
    ByteWriter(body).u64(controller_).u64(party()).u64(party());
    return frame(kACMP, below(14), body);
  }

  std::mt19937_64 random_;
  std::uint64_t controller_ = 0x1000;
};

// Asks GET_CONFIGURATION until it is answered.
bool answers(BareSocket& socket, std::uint16_t sequenceID) {
  Bytes question(12);
  ByteWriter(question).u64(0xC1).u16(sequenceID).u16(0x07);
  for (int attempt = 0; attempt < 40; ++attempt) {
    socket.send(Attacker::frame(kAECP, 0, question));
    const auto deadline = std::chrono::steady_clock::now() + 250ms;
    while (std::chrono::steady_clock::now() < deadline) {
      const ByteView frame = socket.receive();
      if (frame.size() >= 38 && frame[14] == kAECP && std::ranges::equal(frame.subspan(26, 12), question)) return true;
    }
  }
  return false;
}

}  // namespace

int main() {
  if (const std::string reason = whyNoWire(); !reason.empty()) {
    std::printf("Skipped: %s\n", reason.c_str());
    return 0;
  }
  const Wire wire;
  ChildProcess publish({"sh", "-c", "exec " + exampleProgram("publish") + " veth0 --entity-id e1 2>/dev/null"},
                       &wire.a);
  BareSocket socket(Wire::kInterfaceB, kAVTP, &wire.b);
  socket.setTimeout(50ms);
  bool alive = publish.waitForLine("published") && answers(socket, 0);

  const std::size_t before = residentBytes(publish.id());
  std::size_t peak = before;
  Attacker attacker;
  for (std::size_t sent = 1; alive && sent <= kFrames; ++sent) {
    socket.send(attacker.next(sent > kFrames * 3 / 4));
    if (sent % kBurst != 0) continue;
    alive = answers(socket, static_cast<std::uint16_t>(sent / kBurst));
    peak = std::max(peak, residentBytes(publish.id()));
  }
  bench::reportLimit("Growth under 1,000,000 hostile frames", static_cast<double>(peak - before) / 1e6, "MB", 20);

  publish.signal(SIGTERM);
  const bool survived = alive && publish.finish() == 0;
  std::printf("It goes on answering, and ends cleanly: %s\n", bench::verdict(survived));
  return survived ? 0 : 1;
}

// Eight streams of 8,000 packets a second for ten seconds between two processes on a veth pair: through the library,
// and through bare packet sockets. Both talkers wake each millisecond and send each stream's packets in one call; both
// listeners check every byte.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <thread>

#include "bench/report.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/interface/stream.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/platform/semaphore.h"
#include "tests/support/bare_socket.h"

namespace {
// Atomic because several threads may allocate at once. It is constant-initialised, so allocations
// made by static constructors before main are counted from zero too.
std::atomic<std::uint64_t> allocations = 0;
}

// Replaces the global operator new for the whole program, library code included. The default array
// and nothrow forms forward here, so they are counted as well. malloc(0) may return null, which
// would look like exhaustion, so at least one byte is requested.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(std::max<std::size_t>(size, 1))) return memory;
  throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so both the plain and the sized delete
// must hand it back to free.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }

namespace kelvane::bench {
namespace {

using namespace std::chrono_literals;
using namespace test;

constexpr std::uint32_t kStreams = 8;
constexpr std::uint32_t kPacketsPerTick = 8;
constexpr std::uint32_t kTicks = 10'000;
constexpr auto kTick = 1ms;
// 10,000 ticks of 8 packets give 80,000 packets, numbered 0 to 79,999. The checkers recognise the
// end of a stream by that last number.
constexpr std::uint32_t kPacketsPerStream = kTicks * kPacketsPerTick;
constexpr auto kGrace = 15s;  // For the last packet, counted from before the first.

constexpr std::uint32_t kHeaderSize = 24;
constexpr std::uint32_t kPayloadSize = 192;  // Six frames of eight 32-bit channels.
// In packets: at 8 a millisecond, one stream fills the ring in 512 ms, which is how far a callback
// can fall behind.
constexpr std::uint32_t kInputRing = 4096;
constexpr std::uint16_t kAVTP = 0x22F0;
constexpr std::uint16_t kVLAN = 2;
constexpr std::uint8_t kPriority = 3;

// The talker's 48-bit address fills the upper bits and the stream's index the low 16.
constexpr std::uint64_t streamID(std::uint32_t stream) { return Wire::kAddressA << 16 | stream; }
// The base ends in a zero byte, so the last byte of the address is the stream's index. The bare
// listener relies on that to sort its frames.
constexpr AVBMACAddress destination(std::uint32_t stream) {
  return AVBMACAddress::fromInteger(0x91E0F0000100 + stream);
}

// AAF whose timestamp is the packet's number, and whose samples depend on it.
void writePacket(std::uint32_t stream, std::uint32_t number, MutableByteView header, MutableByteView payload) {
  ByteWriter writer(header);
  // The fields up to the stream ID take 2 + 1 + 1 + 8 = 12 bytes, so the full packet number sits
  // at offset 12, where Checker reads it. The one-byte sequence number before them wraps every 256
  // packets.
  writer.u16(0x0281).u8(static_cast<std::uint8_t>(number)).u8(0).u64(streamID(stream)).u32(number);
  writer.u32(0x02500820).u16(kPayloadSize).u16(0);
  // Bytes wrap modulo 256. Packet 10 of stream 3 starts 73, 74, 75; the next packet starts at 80,
  // so a payload paired with its neighbour's header is noticed.
  for (std::uint32_t i = 0; i < kPayloadSize; ++i) payload[i] = static_cast<std::uint8_t>(number * 7 + stream + i);
}

// Counts the packets of one stream that arrive in order and unaltered.
class Checker {
 public:
  /// True for the stream's last packet.
  bool check(std::uint32_t stream, ByteView header, ByteView payload) {
    constexpr std::size_t kNumberOffset = 12;
    // The number is taken from the packet itself, and the whole packet is then rebuilt from it for
    // comparison. A gap therefore costs only the missing packets, not those after it.
    const std::uint32_t number = ByteReader(header.subspan(kNumberOffset)).u32();
    std::array<std::uint8_t, kHeaderSize> expectedHeader;
    std::array<std::uint8_t, kPayloadSize> expectedPayload;
    writePacket(stream, number, expectedHeader, expectedPayload);
    // Adds one or zero. If 5, 7 and 6 arrive, 5 and 7 count, but 6 is below the expected 8 and
    // does not.
    good +=
        number >= next_ && std::ranges::equal(header, expectedHeader) && std::ranges::equal(payload, expectedPayload);
    next_ = number + 1;
    // Depends on the number alone, so an altered last packet still ends the stream. If the last
    // packet is lost this is never true, and the listeners fall back on their time limit.
    return next_ == kPacketsPerStream;
  }

  std::uint64_t good = 0;

 private:
  std::uint32_t next_ = 0;
};

using Checkers = std::array<Checker, kStreams>;

// What a process has used since the start of its run.
class Meter {
 public:
  // The members below take their readings before this body runs. run() starts the talker once the
  // listener has said "ready", so a listener must build its meter only when it can already
  // receive.
  Meter() { say("ready"); }

  // The three numbers are parsed by usageOf(), so their order must match there. A talker passes no
  // checkers and reports zero good packets.
  void report(const Checkers& checkers = {}) const {
    std::uint64_t good = 0;
    for (const Checker& checker : checkers) good += checker.good;
    say("%f %" PRIu64 " %" PRIu64, cpuSeconds() - cpuSeconds_, allocations - allocations_, good);
  }

 private:
  static double cpuSeconds() {
    timespec time{};
    // The process clock covers every thread, so the work of the library's own threads is included.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
  }

  const double cpuSeconds_ = cpuSeconds();
  const std::uint64_t allocations_ = allocations;
};

// Calls send(stream, firstNumber) for each stream on each tick. In tick 3 the first number is 24,
// and send must cover 24 to 31.
template <class Send>
int talk(Send send) {
  const Meter meter;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t tick = 0; tick < kTicks; ++tick) {
    // Deadlines are counted from the start, so lateness does not add up. After an overrun the
    // missed ticks follow without a pause, and the total number of packets stays the same.
    std::this_thread::sleep_until(start + tick * kTick);
    for (std::uint32_t stream = 0; stream < kStreams; ++stream) send(stream, tick * kPacketsPerTick);
  }
  meter.report();
  return 0;
}

const Peer kTalker("talker", [](const Arguments&) {
  enableAVMode(Wire::kInterfaceA);
  const auto interface = AVBEthernetInterface::create(Wire::kInterfaceA);
  std::array<std::shared_ptr<AVBOutputStream>, kStreams> outputs;
  for (std::uint32_t stream = 0; stream < kStreams; ++stream) {
    interface->streamingManager()
        ->createUserSpaceOutputStreamWithID(streamID(stream), kVLAN, kPriority, destination(stream), kPacketsPerTick,
                                            kHeaderSize, kPayloadSize, 17'088'000)
        .value();
    outputs[stream] =
        AVBOutputStream::create(streamID(stream), destination(stream), kVLAN, kPriority, Wire::kInterfaceA);
    outputs[stream]->startStreaming().value();
  }
  return talk([&](std::uint32_t stream, std::uint32_t firstNumber) {
    AVBOutputStream& output = *outputs[stream];
    for (std::uint32_t i = 0; i < kPacketsPerTick; ++i) {
      // The same eight slots are refilled on every tick. Headers and payloads lie in separate
      // areas: slot 3 starts at byte 72 of one and byte 576 of the other.
      writePacket(stream, firstNumber + i, {output.streamHeaderAddress() + i * kHeaderSize, kHeaderSize},
                  {output.streamPayloadAddress() + i * kPayloadSize, kPayloadSize});
      output.streamDescriptors()[i] = {i * kHeaderSize, kHeaderSize, i * kPayloadSize, kPayloadSize};
    }
    output.updatePacketsFromInfoStartingAt(0, kPacketsPerTick - 1).value();
  });
});

const Peer kListener("listener", [](const Arguments&) {
  enableAVMode(Wire::kInterfaceB);
  const auto interface = AVBEthernetInterface::create(Wire::kInterfaceB);
  Checkers checkers;
  // Each checker is used only by its own stream's callback, but this count is shared by all the
  // callbacks, hence the atomic.
  std::atomic<std::uint32_t> unfinished = kStreams;
  Semaphore finished;
  std::array<std::shared_ptr<AVBInputStream>, kStreams> inputs;
  for (std::uint32_t stream = 0; stream < kStreams; ++stream) {
    interface->streamingManager()
        ->createUserSpaceInputStreamWithID(streamID(stream), kVLAN, kPriority, destination(stream), kInputRing,
                                           kHeaderSize, kPayloadSize)
        .value();
    inputs[stream] = AVBInputStream::create(streamID(stream), Wire::kInterfaceB);
    // The stream's index is copied because the loop variable changes. The stream itself is
    // captured by reference, so the callback does not own the object that holds it; `inputs` keeps
    // it alive.
    const auto check = [&, stream, &input = *inputs[stream]](KSReturn, Scalars run) {
      // A run is given as the index of its first descriptor and a count.
      for (const auto& packet : input.streamDescriptors().subspan(run[0], run[1])) {
        const bool last =
            checkers[stream].check(stream, {input.streamHeaderAddress() + packet.headerOffset, packet.headerLength},
                                   {input.streamPayloadAddress() + packet.payloadOffset, packet.payloadLength});
        if (last && --unfinished == 0) finished.signal();
      }
    };
    // Registered before the stream starts, so that no packets arrive without a handler.
    inputs[stream]->registerAsyncCallback(check).value();
    inputs[stream]->startStreaming().value();
  }
  const Meter meter;
  // A timeout is not an error here: the report goes out with what was counted, and the shortfall
  // shows up as lost packets.
  std::ignore = finished.waitFor(kGrace);
  // The final signal is sent from inside a callback, which may still have packets to go through.
  // The empty call waits behind it on each queue, so the checkers are at rest when they are read.
  for (const auto& input : inputs) input->notificationsQueue().sync([] {});
  meter.report(checkers);
  return 0;
});

const Peer kBareTalker("bare talker", [](const Arguments&) {
  // Two addresses of 6 bytes, the VLAN tag of 4 and the EtherType of 2.
  constexpr std::size_t kTaggedHeaderSize = 18;
  BareSocket socket(Wire::kInterfaceA, kAVTP);
  std::array<std::array<std::uint8_t, kTaggedHeaderSize + kHeaderSize + kPayloadSize>, kPacketsPerTick> buffers;
  // Views into `buffers`, which must stay unchanged until the send has returned.
  std::array<ByteView, kPacketsPerTick> frames;
  return talk([&](std::uint32_t stream, std::uint32_t firstNumber) {
    for (std::uint32_t i = 0; i < kPacketsPerTick; ++i) {
      const MutableByteView frame = buffers[i];
      // The tag's priority takes the top three bits: 3 << 13 | 2 is 0x6002.
      ByteWriter(frame)
          .bytes(destination(stream).bytes())
          .u48(Wire::kAddressA)
          .u16(0x8100)
          .u16(kPriority << 13 | kVLAN)
          .u16(kAVTP);
      writePacket(stream, firstNumber + i, frame.subspan(kTaggedHeaderSize, kHeaderSize), frame.last(kPayloadSize));
      frames[i] = frame;
    }
    socket.send(frames);
  });
});

const Peer kBareListener("bare listener", [](const Arguments&) {
  BareSocket socket(Wire::kInterfaceB, kAVTP);
  socket.setTimeout(kGrace);
  Checkers checkers;
  const Meter meter;
  // A single thread receives all the streams, so a plain counter is enough. It drops by one when a
  // stream's last packet is seen.
  for (std::uint32_t unfinished = kStreams; unfinished > 0;) {
    const auto frames = socket.receiveBatch();
    // Nothing received means that waiting is over, so a lost last packet cannot hold the process
    // for good.
    if (frames.empty()) break;
    for (const ByteView frame : frames) {
      const std::uint32_t stream = frame[AVBMACAddress::kSize - 1] % kStreams;
      // Counted from the end of the frame, so it does not matter whether the VLAN tag is still in
      // front of the packet.
      const ByteView packet = frame.last(kHeaderSize + kPayloadSize);
      unfinished -= checkers[stream].check(stream, packet.first(kHeaderSize), packet.last(kPayloadSize));
    }
  }
  meter.report(checkers);
  return 0;
});

struct Usage {
  double cpuSeconds = 0;
  double allocations = 0;
  double goodPackets = 0;
};

Usage usageOf(ChildProcess& process) {
  Usage usage;
  // "%f" prints a decimal point and "ready" has none, which is how the talker's report is told
  // from its first line.
  std::sscanf(process.waitForLine(".").value().c_str(), "%lf %lf %lf", &usage.cpuSeconds, &usage.allocations,
              &usage.goodPackets);
  return usage;
}

// Of both processes together.
Usage run(const char* name, const Peer& talkerPeer, const Peer& listenerPeer) {
  // Each run has its own wire. It is declared before the processes and so outlives them.
  const Wire wire;
  ChildProcess listener = listenerPeer.start(wire.b);
  listener.waitForLine("ready");
  ChildProcess talker = talkerPeer.start(wire.a);
  const Usage sent = usageOf(talker);
  const Usage received = usageOf(listener);
  std::printf("%s: talker %.2f s, listener %.2f s of CPU, %.0f packets intact\n", name, sent.cpuSeconds,
              received.cpuSeconds, received.goodPackets);
  return {sent.cpuSeconds + received.cpuSeconds, sent.allocations + received.allocations, received.goodPackets};
}

}  // namespace
}  // namespace kelvane::bench

int main() {
  using namespace kelvane::bench;
  // A machine that cannot provide the wire skips the benchmark and exits with success.
  if (const std::string reason = kelvane::test::whyNoWire(); !reason.empty()) {
    std::printf("Streams skipped: %s\n", reason.c_str());
    return 0;
  }
  const Usage bare = run("Bare sockets", kBareTalker, kBareListener);
  const Usage library = run("Kelvane", kTalker, kListener);
  // 640,000 packets. The limit of 0.001 below thus leaves room for 640 allocations by talker and
  // listener together.
  constexpr double kPackets = kStreams * kPacketsPerStream;
  reportRatio("CPU time of 8 streams for 10 s", library.cpuSeconds, "bare packet sockets", bare.cpuSeconds, "s", 2);
  reportLimit("Packets lost or altered", kPackets - library.goodPackets, "", 0);
  // Threads are started and queues grow while the streams get going; nothing is allocated for a packet.
  reportLimit("Allocations per packet", library.allocations / kPackets, "", 0.001);
}

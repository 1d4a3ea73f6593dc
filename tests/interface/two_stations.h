#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kelvane/interface/hardware_interface.h"
#include "kelvane/platform/clock.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/text.h"
#include "tests/support/hex.h"

namespace kelvane::test {

/// Two interfaces and a raw station on one segment, in virtual time.
class TwoStations : public testing::Test {
 protected:
  /// Sends a hand-written frame from the raw station, and lets it take effect.
  void inject(std::string_view frame) {
    tap_->send(hex(frame));
    clock_.settle();
  }

  /// The frames that begin with `prefix`, of all that the raw station has seen since the last call.
  std::vector<Bytes> framesStartingWith(std::string_view prefix) {
    clock_.settle();
    const Bytes start = hex(prefix);
    std::vector<Bytes> frames = tap_->take();
    std::erase_if(frames, [&](const Bytes& frame) { return !textOf(frame).starts_with(textOf(start)); });
    return frames;
  }

  std::shared_ptr<AVBInterface> addStation(const std::string& name, std::uint64_t macAddress) {
    network_.addInterface({.name = name, .macAddress = macAddress});
    return AVBEthernetInterface::create(name);
  }

  ManualClock clock_;
  InMemoryNetwork network_;
  std::unique_ptr<InMemoryNetwork::Tap> tap_ = network_.addTap();
  std::shared_ptr<AVBInterface> a_ = addStation("mem0", 0x020000123456);
  std::shared_ptr<AVBInterface> b_ = addStation("mem1", 0x020000000099);
};

inline constexpr std::uint64_t kStreamID = 0x0200001234560001;
inline constexpr auto kStreamAddress = AVBMACAddress::fromInteger(0x91E0F0001234);

/// Whether `result` is the driver's failure `code`.
template <class T>
bool failsWith(const Result<T>& result, KSReturn code) {
  return !result && result.error().is(code);
}

}  // namespace kelvane::test

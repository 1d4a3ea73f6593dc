#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/in_memory_network.h"
#include "kelvane/protocol/acmp_interface.h"
#include "kelvane/protocol/aecp_interface.h"
#include "tests/support/control_peers.h"
#include "tests/support/hex.h"

namespace kelvane::test {

/// Keeps what it is given.
class RecordingClient : public AVB17221AECPClient, public AVB17221ACMPClient {
 public:
  std::vector<std::shared_ptr<AVB17221AECPMessage>> aecpCommands, aecpResponses;
  std::vector<AVB17221ACMPMessage> acmpCommands, acmpResponses;

  bool AECPDidReceiveCommand(const AVB17221AECPMessage& message,
                             const std::shared_ptr<AVB17221AECPInterface>&) override {
    aecpCommands.push_back(message.copy());
    return true;
  }
  bool AECPDidReceiveResponse(const AVB17221AECPMessage& message,
                              const std::shared_ptr<AVB17221AECPInterface>&) override {
    aecpResponses.push_back(message.copy());
    return true;
  }
  bool ACMPDidReceiveCommand(const AVB17221ACMPMessage& message,
                             const std::shared_ptr<AVB17221ACMPInterface>&) override {
    acmpCommands.push_back(message);
    return true;
  }
  bool ACMPDidReceiveResponse(const AVB17221ACMPMessage& message,
                              const std::shared_ptr<AVB17221ACMPInterface>&) override {
    acmpResponses.push_back(message);
    return true;
  }
};

/// Two interfaces whose rings wrap every few frames, and a raw station. Recordings are read once the clock has settled.
class ControlTest : public testing::Test {
 protected:
  static constexpr std::size_t kRingSize = 1531;
  static constexpr auto kNearMAC = AVBMACAddress::fromInteger(0x02000000000A);
  static constexpr auto kFarMAC = AVBMACAddress::fromInteger(0x02000000000B);

  /// How a command ended.
  struct End {
    std::optional<KSReturn> code;
    Duration time;
    std::uint16_t sequenceID;
    bool withResponse;

    bool operator==(const End&) const = default;
    friend void PrintTo(const End& end, std::ostream* out) {
      *out << (end.code ? Error(*end.code).description() : "no error") << " at " << end.time.count() << " ns, number "
           << end.sequenceID << (end.withResponse ? ", response" : ", command");
    }
  };

  ControlTest() {
    network_.addInterface({.name = "near", .macAddress = kNearMAC.toInteger(), .controlRingSize = kRingSize});
    network_.addInterface({.name = "far", .macAddress = kFarMAC.toInteger(), .controlRingSize = kRingSize});
  }

  // Lets every timer fire, so that a second completion cannot hide behind the end of the test.
  void TearDown() override {
    const std::size_t count = ends_.size();
    clock_.advance(std::chrono::seconds(10));
    EXPECT_EQ(ends_.size(), count);
  }

  /// A completion handler that adds to `ends_`.
  auto recordEnd() {
    return [this](const std::optional<Error>& error, const auto& message) {
      const auto code = error ? std::optional(static_cast<KSReturn>(error->code())) : std::nullopt;
      ends_.push_back({code, clock_.elapsed(), message.sequenceID(), isResponse(message.messageType())});
    };
  }

  /// Has the raw station send the near interface an AVTP frame.
  void inject(const std::string& pdu) {
    tap_->send(hex("02000000000a 02000000000c 22f0 " + pdu));
    clock_.settle();
  }

  /// The frames sent since the last call, once `duration` has passed.
  std::vector<Bytes> framesWithin(Duration duration) {
    clock_.advance(duration);
    return tap_->take();
  }

  /// Has `decide` see each call of `selector` on a control service, and perhaps answer in the driver's place.
  void intercept(abi::control::Selector selector, std::function<std::optional<KSReturn>()> decide) {
    {
      const std::lock_guard lock(interceptorsMutex_);
      interceptors_[std::to_underlying(selector)] = std::move(decide);
    }
    faults_.intercept([this](const ServiceHandle& service, std::uint32_t called, Scalars) {
      std::unique_lock lock(interceptorsMutex_);
      const auto interceptor = interceptors_[called];
      lock.unlock();
      return interceptor && service.conformsTo(abi::control::kServiceClass) ? interceptor() : std::nullopt;
    });
  }

  ManualClock clock_;
  InMemoryNetwork network_;
  std::mutex interceptorsMutex_;
  std::map<std::uint32_t, std::function<std::optional<KSReturn>()>> interceptors_;
  DriverFaults faults_;
  std::unique_ptr<InMemoryNetwork::Tap> tap_ = network_.addTap();
  std::shared_ptr<AVBInterface> near_ = AVBInterface::create("near");
  std::shared_ptr<AVBInterface> far_ = AVBInterface::create("far");
  std::shared_ptr<RecordingClient> client_ = std::make_shared<RecordingClient>();
  std::vector<End> ends_;
};

}  // namespace kelvane::test

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/virtual/virtual_entity.h"
#include "tests/support/events.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"

namespace kelvane::test {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

inline constexpr std::uint64_t kEntityID = 0xE1;

// Controllers. Each has the MAC address 02:00:01 followed by its ID.
inline constexpr std::uint64_t kA = 0xA;
inline constexpr std::uint64_t kB = 0xB;
inline constexpr std::uint64_t kC = 0xC;

/// A status and the bytes after the command type.
struct Answer {
  Answer(int status, std::string_view payload) : status(status), payload(hex(payload)) {}

  int status;
  Bytes payload;

  bool operator==(const Answer&) const = default;
};

/// An AEM frame from the entity.
struct Sent {
  std::uint64_t to;  ///< The controller, or for a command its target.
  std::uint16_t commandType;
  Answer answer;
  std::uint16_t sequenceID = 0;  ///< Not compared.

  bool operator==(const Sent& other) const {
    return to == other.to && commandType == other.commandType && answer == other.answer;
  }
};

std::ostream& operator<<(std::ostream& stream, const Answer& answer);
std::ostream& operator<<(std::ostream& stream, const Sent& sent);

/// A stream of eight channels that takes any format.
class TestStream : public AVBVirtualStream {
 public:
  using AVBVirtualStream::AVBVirtualStream;

  std::uint16_t maximumFrameSize() const override { return 224; }
  std::uint32_t accumulatedLatency() const override { return 0x1234; }
  void calculateBandwidth() override { ++calculations; }
  bool setStreamFormat(const AVB17221AEMStreamFormat&) override { return true; }

  std::atomic<int> calculations = 0;
};

/// Notes each call of a hook, takes `delay` over it and answers `status`. A talker's stream ID is 0x5100 plus its
/// unique ID.
class Device : public AVBVirtualEntity {
 public:
  using AVBVirtualEntity::AVBVirtualEntity;

  AECPStatus setConfigurationTo(std::uint16_t configuration) override;
  AECPStatus setVideoClusterFormatSpecific(AVB17221AEMVideoCluster&, const AVB17221AEMVideoFormatSpecific& format,
                                           const AVB17221AEMVideoAspectRatio&, std::uint16_t colorSpace,
                                           const AVB17221AEMVideoSize&) override;
  AECPStatus setStream(AVB17221AEMStream& stream, const AVB17221AEMStreamFormat& format) override;
  AECPStatus stopStream(AVB17221AEMStream& stream) override;
  AECPStatus getStream(AVB17221AEMStream&, CounterBlock counters, std::uint32_t& validFlags) override;
  AECPStatus setObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                             const std::string& name, std::uint16_t nameIndex) override;
  AECPStatus setAssociationID(std::uint64_t associationID) override;
  AECPStatus setAudioUnit(AVB17221AEMAudioUnit&, const AVB17221AEMSamplingRate& rate) override;
  AECPStatus setVideoClusterSamplingRate(AVB17221AEMVideoCluster&, const AVB17221AEMSamplingRate& rate) override;
  AECPStatus setSensorCluster(AVB17221AEMSensorCluster&, const AVB17221AEMSamplingRate& rate) override;
  AECPStatus setClockDomain(AVB17221AEMClockDomain&, std::uint16_t source) override;
  AECPStatus setControl(AVB17221AEMControl&, const ControlValues& values) override;
  AECPStatus updateControlValues(AVB17221AEMControl&) override { return status; }
  AECPStatus startOperation(std::uint16_t operation, DescriptorType type, std::uint16_t index,
                            std::uint16_t& operationID) override;
  Response handleRebootCommand(const Command& command) override { return responseTo(command, called("reboot")); }
  std::shared_ptr<AVBVirtualStream> createOutputStreamForUniqueID(std::uint16_t uniqueID) override;

  Events calls;
  std::atomic<AECPStatus> status = AECPStatus::Success;
  std::atomic<Duration> delay{};
  std::atomic<bool> makesStreams = true;

 private:
  AECPStatus called(std::string call);
};

/// An entity on the interface mem0 of a simulated network, and raw stations to speak to it. In virtual time.
class EntityTest : public testing::Test {
 protected:
  static constexpr std::uint64_t kEntityAddress = 0x020000000001;

  EntityTest();

  std::shared_ptr<AVBInterface> addInterface(const char* name);

  /// The model with every type of descriptor, in its full configuration.
  static std::shared_ptr<AVB17221AEMEntity> model(std::uint64_t entityID = kEntityID);

  template <class T = AVBVirtualEntity>
  std::shared_ptr<T> publish(const std::shared_ptr<AVB17221AEMEntity>& entityModel = model(),
                             const std::shared_ptr<AVBInterface>& where = nullptr) {
    auto entity = AVBVirtualEntity::create<T>(entityModel, where ? where : interface_);
    EXPECT_TRUE(entity->publishEntity());
    clock_.settle();
    return entity;
  }

  /// Sends an IEEE 1722 control frame, and lets everything happen that takes no time.
  void sendFrame(std::uint64_t station, int subtype, int messageType, int status, std::uint64_t streamID,
                 const Bytes& body);
  void sendAECP(std::uint64_t controller, int messageType, int status, ByteView fields,
                std::uint64_t target = kEntityID);
  void send(std::uint64_t controller, std::uint16_t commandType, ByteView payload, int status = 0);
  void send(std::uint64_t controller, std::uint16_t commandType, std::string_view payload = "") {
    send(controller, commandType, hex(payload));
  }

  /// The frames of one IEEE 1722 subtype since the last look at any, from the subtype to the end of the control data.
  std::vector<Bytes> frames(int subtype);
  std::vector<Sent> sent();

  /// Sends a command that is to be answered at once, and with nothing else.
  Answer ask(std::uint64_t controller, std::uint16_t commandType, std::string_view payload = "");

  ManualClock clock_;
  LogCapture log_;
  InMemoryNetwork network_;
  const std::unique_ptr<InMemoryNetwork::Tap> tap_ = network_.addTap();
  std::shared_ptr<AVBInterface> interface_;
  std::uint16_t sequenceID_ = 0;
};

}  // namespace kelvane::test

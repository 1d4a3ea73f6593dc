#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/model.h"
#include "kelvane/platform/in_memory_network.h"
#include "tests/support/log_capture.h"
#include "tests/support/mirroring.h"
#include "tests/support/sample_models.h"

namespace kelvane::test {

using Lines = std::vector<std::string>;

/// In virtual time: a virtual entity on "device", mirrored by a twin on "host". The controller has both interfaces, so
/// it also hears the twin as a stranger on "device". The members' indexes differ wherever they can:
///
///     remote                  twin
///     configurations 1, 2     0, 1     (remote 0 has no twin)
///     output 1                input 0  (remote output 0 is on another interface, in another clock domain)
///     input 0                 output 0
///     clock sources 1, 2      0, 1     (remote 0 is in no domain)
class PairTest : public testing::Test {
 protected:
  static constexpr std::uint64_t kRemoteID = 0x0011'2233'4455'6677;

  void SetUp() override;
  void TearDown() override;

  /// The controller's commands since the last call, resent ones included:
  /// "twin 0014 0002000000017700" for AEM (target, command type, payload without a name's padding), and
  /// "connect remote:1>twin:0 0001" for ACMP (talker, listener, flags if any).
  Lines commands();

  /// Lets everything that is under way end, and then returns `commands`.
  Lines finish();

  /// The models of the remote entity and the twin, and then the controller's copies of them.
  std::vector<std::shared_ptr<AVB17221AEMEntity>> allModels() const;

  /// A letter for each of the four stream ends: r(unning), w(aiting) or -, for not connected.
  std::string streamStates() const;

  ManualClock clock_;
  LogCapture log_;
  InMemoryNetwork network_;
  std::unique_ptr<InMemoryNetwork::Tap> tap_ = network_.addTap();
  std::shared_ptr<AVBInterface> device_;
  std::shared_ptr<AcceptingEntity> remote_;
  std::shared_ptr<MirroringController> controller_;
  std::shared_ptr<MirroredEntity> entity_;
  std::shared_ptr<AcceptingEntity> twin_;
  std::uint64_t twinID_ = 0;

 private:
  std::string nameOf(std::uint64_t entityID) const;
  std::string describeAEM(ByteReader& pdu, std::uint64_t target, std::size_t length) const;
  std::string describeACMP(ByteReader& pdu, const char* verb) const;
};

template <class T>
std::shared_ptr<T> current(const std::shared_ptr<AVB17221AEMEntity>& model, DescriptorType type, std::uint16_t index) {
  return model->currentConfigurationObject()->objectOfType<T>(type, index);
}

}  // namespace kelvane::test

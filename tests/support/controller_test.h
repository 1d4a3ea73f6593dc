#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/controller/avdecc_controller.h"
#include "tests/support/events.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"
#include "tests/support/sample_models.h"
#include "tests/support/scripted_entity.h"

namespace kelvane::test {

/// Each descriptor of a model, which may be null, as it travels.
inline std::vector<Bytes> wireForms(const std::shared_ptr<AVB17221AEMEntity>& model) {
  std::vector<Bytes> forms;
  if (!model) return forms;
  for (const auto& object : allDescriptors(model)) forms.push_back(object->descriptorData());
  return forms;
}

/// In virtual time: a network with the interface "mem0", a scripted entity that has every type of descriptor, and,
/// once `start` has been called, a controller that has discovered it.
class ControllerTest : public testing::Test {
 protected:
  static constexpr std::uint64_t kEntityID = 0x0011'2233'4455'6677;

  ControllerTest() { interfaceAddress_ = network_.addInterface({.name = "mem0"}); }

  template <class Controller = AVBAVDECCController, class... Arguments>
  void start(Arguments&&... arguments) {
    controller_ = AVBAVDECCController::create<Controller>(std::forward<Arguments>(arguments)...);
    controller_->startInterfaceMatching();
    clock_.settle();
    peer_.advertise();
    clock_.settle();
    entity_ = controller_->entityForEntityID(kEntityID);
  }

  /// Reads the model through the first interface, and forgets the commands that this took.
  void enumerate() {
    entity_->makeFirstInterfaceActive();
    entity_->enumerate();
    peer_.takeAEMCommands();
  }

  /// A descriptor of the cached model.
  template <class T>
  std::shared_ptr<T> cached(DescriptorType type, std::uint16_t index = 0, std::uint16_t configuration = 1) const {
    return entity_->entityModel()->objectOfType<T>(type, index, configuration);
  }

  /// A completion handler that adds "error <code>" or "status <status>" to `events_`.
  auto noteOutcome() {
    return [this](const std::optional<Error>& error, const auto& message) {
      events_.add(error && error->code() != 0 ? formatted("error %" PRIx64, error->code())
                                              : formatted("status %d", std::to_underlying(message.status())));
    };
  }

  /// What has been added to `events_` by the time that nothing more can happen at this moment.
  std::vector<std::string> settledEvents() {
    clock_.settle();
    return events_.take();
  }

  /// Has the peer answer every AEM command with `status`.
  void answerWith(AECPStatus status) {
    peer_.onAEM([status](const auto&, auto& response) {
      response.setStatus(status);
      return true;
    });
  }

  ManualClock clock_;
  LogCapture log_;
  Events events_;
  InMemoryNetwork network_;
  std::uint64_t interfaceAddress_;
  const std::shared_ptr<AVB17221AEMEntity> model_ = everyTypeEntity(kEntityID);
  ScriptedEntity peer_{network_, model_};
  std::shared_ptr<AVBAVDECCController> controller_;
  std::shared_ptr<AVBAVDECCEntity> entity_;
};

}  // namespace kelvane::test

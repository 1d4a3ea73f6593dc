#include "kelvane/virtual/in_progress.h"

#include <tuple>
#include <utility>

#include "kelvane/virtual/internal/entity_state.h"

namespace kelvane {

InProgressGuard::InProgressGuard(AVBVirtualEntity& entity, const AVB17221AECPAEMMessage& command,
                                 std::shared_ptr<AVB17221AECPInterface> service)
    : queue_(entity.state_->timerQueue) {
  first_.start(queue_, kInterval,
               entity.weakly([&entity, response = AVBVirtualEntity::responseTo(command, AECPStatus::InProgress),
                              finished = finished_, service = std::move(service)] {
                 entity.sendInProgressResponse(response, finished, service);
               }));
}

void InProgressGuard::finish() {
  queue_.sync([this] {
    first_.cancel();
    finished_->setValue(true);
  });
}

void AVBVirtualEntity::scheduleInProgressResponse(const AVB17221AECPAEMMessage& response,
                                                  const std::shared_ptr<AVBMutableBool>& sent,
                                                  const AECPService& service) {
  state_->timerQueue.asyncAfter(InProgressGuard::kInterval, weakly([this, response, sent, service] {
                                  sendInProgressResponse(response, sent, service);
                                }));
}

void AVBVirtualEntity::sendInProgressResponse(const AVB17221AECPAEMMessage& response,
                                              const std::shared_ptr<AVBMutableBool>& sent, const AECPService& service) {
  if (sent->value()) return;
  std::ignore = service->sendResponse(responseTo(response, AECPStatus::InProgress), response.sourceMAC());
  scheduleInProgressResponse(response, sent, service);
}

}  // namespace kelvane

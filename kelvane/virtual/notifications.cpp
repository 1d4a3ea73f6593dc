// Unsolicited responses: who gets them, and those that the entity sends of its own accord.

#include <tuple>

#include "kelvane/model/controls/control.h"
#include "kelvane/platform/log.h"
#include "kelvane/virtual/internal/aem_handling.h"
#include "kelvane/virtual/internal/entity_services.h"

namespace kelvane {
namespace {

// Decides the audience when the entity is acquired: a Request then goes to the acquiring
// controller alone, while a Notify goes to the registered controllers as well.
enum class Intent { Request, Notify };

// Passing `false` marks the message as the entity's own, which keeps its controller-request flag
// and exempts it from the backlog limit. The entity ID is taken from the published entity, so
// there has to be one.
void announce(AVBVirtualEntity& entity, Intent intent, AEMCommandType type, aem::Payload auto payload) {
  auto message = AVB17221AECPAEMMessage::responseMessage();
  message.setTargetEntityID(entity.publishedEntity()->entityID());
  message.setCommandType(type);
  message.setControllerRequest(intent == Intent::Request);
  message.setCommandSpecificData(aem::encode(std::move(payload)));
  entity.sendUnsolicitedResponse(message, false);
}

}  // namespace

// The source address of the command is stored as the address for later notifications. Registering
// again from the same address succeeds even when the table is full; NoResources means that a limit
// was reached.
aem::Response AVBVirtualEntity::handleRegisterUnsolicitedNotificationCommand(const Command& command) {
  const bool added = state_->registrations.add(command.controllerEntityID(), command.sourceMAC());
  return responseTo(command, added ? AECPStatus::Success : AECPStatus::NoResources);
}

// Deregistering twice is an error: the second time there is nothing to remove, and the answer is
// BadArguments.
aem::Response AVBVirtualEntity::handleDeregisterUnsolicitedNotfiicationCommand(const Command& command) {
  const bool removed = state_->registrations.remove(command.controllerEntityID());
  return responseTo(command, removed ? AECPStatus::Success : AECPStatus::BadArguments);
}

void AVBVirtualEntity::sendUnsolicitedResponse(const AVB17221AECPAEMMessage& response, bool isCommandResponse) {
  auto notification = response;
  notification.setUnsolicited(true);

  // Stays empty for the entity's own messages, which are queued without being admitted.
  Backlog::Ticket ticket;
  if (isCommandResponse) {
    notification.setControllerRequest(false);  // Only the entity may ask its controllers for a change.
    ticket = state_->notifications.admit();
    // Over the limit the notification is dropped, and the caller is not told.
    if (!ticket) return;
  }
  // The ticket moves into the closure, so it lasts as long as the queued work does.
  state_->unsolicitedQueue.async(
      weakly([this, notification = std::move(notification), isCommandResponse, ticket = std::move(ticket)]() mutable {
        deliverUnsolicited(std::move(notification), isCommandResponse);
      }));
}

// Runs on the unsolicited queue, which guards the sequence ID and keeps notifications in order.
void AVBVirtualEntity::deliverUnsolicited(AVB17221AECPAEMMessage notification, bool isCommandResponse) {
  // Saved now because `send` overwrites the controller ID in the notification for each recipient.
  const std::uint64_t origin = notification.controllerEntityID();
  // Read in one turn on the persistent queue, so that the owner and the address belong to the same
  // acquisition.
  const auto [acquired, owner, ownerAddress] = state_->persistentQueue.sync(
      [this] { return std::tuple(isAcquired(), acquiredControllerEntityID(), acquiredControllerMACAddress()); });
  logDebug("unsolicited response command 0x%04hx using sequenceID 0x%04hx acquired 0x%016" PRIx64
           " response controller 0x%016" PRIx64,
           std::to_underlying(notification.commandType()), state_->unsolicitedSequenceID, owner, origin);
  // Taken once per notification, so its copies to different controllers share a number. It is used
  // up even if nothing is sent, and wraps from 65535 to 0.
  notification.setSequenceID(state_->unsolicitedSequenceID++);

  const auto service = serviceOf(*this, &AVBInterface::aecp);
  if (!service) return;
  const auto send = [&](const char* role, std::uint64_t controller, const std::optional<AVBMACAddress>& address) {
    logDebug("sending unsolicited to %s controller 0x%016" PRIx64, role, controller);
    notification.setControllerEntityID(controller);
    std::ignore = service->sendResponse(notification, address);
  };

  // The acquiring controller is told even if it never registered, unless the command was its own.
  if (acquired && owner != origin) send("acquired", owner, ownerAddress);
  // Only the entity's own requests can stop here, since the flag is cleared on command responses.
  if (acquired && notification.isControllerRequest()) return;
  for (const auto& [controller, address] : state_->registrations.all()) {
    // The owner was dealt with above, and the sender of a command is not notified of it. If A
    // holds the entity, and A, B and C are registered, a command from A is announced to B and C
    // only.
    if (controller != owner && !(isCommandResponse && controller == origin)) send("other", controller, address);
  }
}

// Changes nothing in the model: it asks the controllers to send the command that would.
void AVBVirtualEntity::requestSetAudioUnit(std::uint16_t index, const AVB17221AEMSamplingRate& samplingRate) {
  announce(*this, Intent::Request, AEMCommandType::SetSamplingRate,
           aem::SamplingRate{{DescriptorType::AudioUnit, index}, samplingRate.word()});
}

void AVBVirtualEntity::requestSetVideoCluster(std::uint16_t index, const AVB17221AEMSamplingRate& frameRate) {
  announce(*this, Intent::Request, AEMCommandType::SetSamplingRate,
           aem::SamplingRate{{DescriptorType::VideoCluster, index}, frameRate.word()});
}

void AVBVirtualEntity::requestSetClockDomain(std::uint16_t index, std::uint16_t clockSourceIndex) {
  announce(*this, Intent::Request, AEMCommandType::SetClockSource,
           aem::ClockSource{{DescriptorType::ClockDomain, index}, clockSourceIndex});
}

void AVBVirtualEntity::requestSetObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                                              const OptionalString& name, std::uint16_t nameIndex) {
  announce(*this, Intent::Request, AEMCommandType::SetName, aem::Name{{{type, index}, nameIndex, configuration}, name});
}

void AVBVirtualEntity::requestChangeConfigurationTo(std::uint16_t configuration) {
  announce(*this, Intent::Request, AEMCommandType::SetConfiguration, aem::Configuration{configuration});
}

void AVBVirtualEntity::notifySetObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                                             const OptionalString& name, std::uint16_t nameIndex) {
  announce(*this, Intent::Notify, AEMCommandType::SetName, aem::Name{{{type, index}, nameIndex, configuration}, name});
}

// The value is encoded before this returns, so the caller's buffer need not outlive the call.
void AVBVirtualEntity::notifySetControl(const AVB17221AEMControl& control, ByteView valueData) {
  announce(*this, Intent::Notify, AEMCommandType::SetControl,
           aem::Control{{control.descriptorType(), control.descriptorIndex()}, toBytes(valueData)});
}

}  // namespace kelvane

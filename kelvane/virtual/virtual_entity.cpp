// The life of a virtual entity: creation, publishing, and what its services tell it.

#include "kelvane/virtual/virtual_entity.h"

#include <tuple>

#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/platform/text.h"
#include "kelvane/protocol/entity_discovery.h"
#include "kelvane/virtual/internal/entity_services.h"
#include "kelvane/virtual/internal/entity_state.h"

namespace kelvane {
namespace {

using enum StreamDirection;

constexpr std::uint8_t kTimeToLive = 16;

CNgPTPDomain& systemDomain() { return CNgPTPManager::sharedgPTPManager().systemDomain(); }

// Fills the record from the model as it is now, except for the grandmaster, which comes from the
// system clock domain. Later model changes don't reach the record by themselves;
// advertiseAssociationID carries over the association ID.
std::shared_ptr<AVB17221Entity> advertisementOf(const AVB17221AEMEntity& model) {
  auto record = std::make_shared<AVB17221Entity>();
  record->setLocalEntity(true);
  record->setTimeToLive(kTimeToLive);
  record->setEntityID(model.entityID());
  record->setEntityModelID(model.entityModelID());
  record->setEntityCapabilities(model.entityCapabilities());
  record->setTalkerStreamSources(model.talkerStreamSources());
  record->setTalkerCapabilities(model.talkerCapabilities());
  record->setListenerStreamSinks(model.listenerStreamSinks());
  record->setListenerCapabilities(model.listenerCapabilities());
  record->setControllerCapabilities(model.controllerCapabilities());
  record->setGPTPGrandmasterID(systemDomain().grandmasterIdentity());
  record->setAssociationID(model.associationID());
  return record;
}

// Run at each publishing of an entity that supports gPTP, since the clock may have changed after
// the record was made. The clock identity goes into the model's interfaces, the grandmaster into
// the record.
void takeClockIdentities(const AVB17221AEMEntity& model, AVB17221Entity& record) {
  for (const auto& configuration : model.configurations()) {
    for (const auto& port : configuration->avbInterfaces()) port->setClockIdentity(systemDomain().clockIdentity());
  }
  record.setGPTPGrandmasterID(systemDomain().grandmasterIdentity());
}

// More than one output may carry the same stream ID, so the search goes on after a match.
// Unconnected outputs are skipped, as an ID they still hold says nothing about a current stream.
void recordListenerReady(StreamRegistry& streams, std::uint64_t streamID, bool ready) {
  for (const auto& stream : streams.all(Output)) {
    if (stream->connected() && stream->streamID() == streamID) stream->setListenerReady(ready);
  }
}

// An empty attribute clears what was received before. Unlike listener readiness, this reaches
// inputs as well as outputs, connected or not.
void recordTalkerAttribute(StreamRegistry& streams, std::uint64_t streamID,
                           const std::optional<AVBMSRPTalkerAttribute>& attribute) {
  for (const auto direction : {Input, Output}) {
    for (const auto& stream : streams.all(direction)) {
      if (stream->streamID() == streamID) stream->setReceivedTalkerAttribute(attribute);
    }
  }
}

Plist::Array debugInfoOf(StreamRegistry& streams, StreamDirection direction) {
  Plist::Array infos;
  for (const auto& stream : streams.all(direction)) infos.push_back(stream->debugInfoDictionary());
  return infos;
}

}  // namespace

// The entity works on its own copy of the model, so the caller's later changes have no effect
// here. A null model leaves both the copy and the record null, and startUp then refuses.
AVBVirtualEntity::AVBVirtualEntity(Key key, const std::shared_ptr<const AVB17221AEMEntity>& model,
                                   const std::shared_ptr<AVBInterface>& interface)
    : Managed(key),
      entityModel_(model ? copyOf(*model) : nullptr),
      interface_(interface),
      publishedEntity_(model ? advertisementOf(*model) : nullptr) {}

AVBVirtualEntity::~AVBVirtualEntity() = default;

// Must succeed before the entity is used: it makes state_, which the publishing and stream methods
// dereference unchecked. It returns false, with nothing to undo, if there is no model or no
// interface.
bool AVBVirtualEntity::startUp() {
  const auto owner = interface();
  if (!entityModel_ || !owner) return false;

  // The name ends in the entity ID as 16 hexadecimal digits, so 0x1a becomes 0x000000000000001a.
  // typeid gives the class of the whole object here; in the constructor it would give this base
  // class even for a derived one.
  state_ = std::make_unique<AVBVirtualEntityImpl>(
      *this, formatted("varnuco.audio.VarnuAVBAudio.%s.0x%016" PRIx64 ".", className(typeid(*this)).c_str(),
                       entityModel_->entityID()));

  // The driver counts even a request that it cannot meet yet, so this one is given back whatever the answer.
  linkLayerPort_ = owner->interfaceName();
  // The port goes by the saved name, so shutDown can give it back even when the interface no
  // longer exists.
  std::ignore = systemDomain().addLinkLayerPortOnInterfaceNamed(linkLayerPort_);
  owner->msrpDomain();  // Starts to learn the domain, well before the first connection needs it.

  publishedEntity()->setEntityPublisher(weakSelf(this));
  systemDomain().addClient(weakSelf(this));
  return true;
}

void AVBVirtualEntity::shutDown() {
  // No state means that startUp refused, so no port was added and no client registered.
  if (!state_) return;
  unpublishEntity();
  systemDomain().removeClient(this);
  std::ignore = systemDomain().removeLinkLayerPortFromInterfaceNamed(linkLayerPort_);
}

Plist AVBVirtualEntity::debugInfoDictionary() const {
  // Needs a successful startUp, since the streams live in state_.
  Plist info = Plist::Dictionary{{"AcquiredEntityID", acquiredControllerEntityID()},
                                 {"InputStreams", debugInfoOf(state_->streams, Input)},
                                 {"OutputStreams", debugInfoOf(state_->streams, Output)}};
  if (const auto address = acquiredControllerMACAddress()) {
    info.set("AcquiredMACAddress", address->stringRepresentation());
  }
  return info;
}

// Publishing

bool AVBVirtualEntity::publishEntity() {
  const auto owner = interface();
  // Publishing, unpublishing and the reattaching of services all run on this queue, where the
  // published flag is tested together with the work that depends on it. Publishing twice gives
  // false the second time and changes nothing.
  return owner && state_->publication.queue().sync([&] {
    if (isPublished()) return false;
    if (entityModel_->isGPTPSupported()) takeClockIdentities(*entityModel_, *publishedEntity());
    if (!attach(*owner)) return false;
    // Set only once attach has succeeded, so a failed attempt can simply be tried again.
    setPublished(true);
    return true;
  });
}

bool AVBVirtualEntity::attach(AVBInterface& interface) {
  const auto self = sharedSelf(this);
  const std::uint64_t entityID = publishedEntity()->entityID();

  // The command handlers go in before the advertisement, so that a controller that discovers the
  // entity can already be answered. ACMP, AECP and discovery are all required; if one is missing
  // or refuses, the steps already taken are undone in reverse.
  const auto acmp = interface.acmp();
  if (!acmp || !acmp->setHandler(self, entityID)) return false;

  const auto aecp = interface.aecp();
  // Remembers whether the AECP handler was really set, so that the undoing below removes only what
  // this attempt installed. Without it, discovery isn't even asked for.
  const bool answering = aecp && aecp->setCommandHandler(self, entityID);
  const auto discovery = answering ? interface.entityDiscovery() : nullptr;
  if (!discovery || !advertise(*discovery)) {
    if (answering) aecp->removeCommandHandlerForEntityID(entityID);
    acmp->removeHandlerForEntityID(entityID);
    state_->publication.end();
    return false;
  }

  // The MSRP services are optional here. One that appears later is joined through
  // didAddMSRPListener or didAddMSRPTalker.
  if (const auto listener = interface.msrpListener()) listener->addClient(self);
  if (const auto talker = interface.msrpTalker()) talker->addClient(self);
  interface.addVirtualEntity(self);
  return true;
}

// Used for the first publishing and again when the discovery service is replaced. Change
// notifications are asked for only once the record has been accepted; detach ends them by passing
// an empty port.
bool AVBVirtualEntity::advertise(const AVB17221EntityDiscovery& discovery) {
  const auto record = publishedEntity();
  if (!discovery.addLocalEntity(*record)) return false;
  record->registerForChangeNotificationsWithNotificationPort(state_->notificationsQueue);
  return true;
}

void AVBVirtualEntity::unpublishEntity() {
  const auto self = sharedSelf(this);  // The interface and its services may hold the last references.
  state_->publication.queue().sync([this] {
    // Lets shutDown call this whether or not the entity was ever published.
    if (!isPublished()) return;
    detach();
    state_->publication.end();
    // Cleared last, so isPublished() still holds while detach runs.
    setPublished(false);
  });
}

void AVBVirtualEntity::detach() {
  const auto record = publishedEntity();
  record->registerForChangeNotificationsWithNotificationPort(std::nullopt);
  // Streams are disconnected while the entity is still a client of the MSRP services and still has
  // its handlers, all of which are removed below.
  state_->acmp.disconnectAll();

  const auto owner = interface();
  // The interface may already be gone. The notifications and connections have been dealt with by
  // then, and the rest concerns only the interface's services.
  if (!owner) return;
  owner->removeVirtualEntity(*this);
  if (const auto listener = owner->msrpListener()) listener->removeClient(*this);
  if (const auto talker = owner->msrpTalker()) talker->removeClient(*this);
  // The advertisement is withdrawn before the command handlers go, the reverse of attach, so the
  // entity isn't offered to controllers once it can't answer.
  if (const auto discovery = owner->entityDiscovery()) std::ignore = discovery->removeLocalEntity(record->entityID());
  if (const auto aecp = owner->aecp()) aecp->removeCommandHandlerForEntityID(record->entityID());
  if (const auto acmp = owner->acmp()) acmp->removeHandlerForEntityID(record->entityID());
}

// Services that are created anew

// Off the announcing queue, since the work may call the getter of the service that is being announced.
void AVBVirtualEntity::reattach(Task work) {
  // The flag is tested when the work runs and not when it is queued, because the entity may be
  // unpublished in between and mustn't be attached again.
  state_->publication.queue().async(weakly([this, work = std::move(work)]() mutable {
    if (isPublished()) work();
  }));
}

void AVBVirtualEntity::didAddEntityDiscovery(const std::shared_ptr<AVB17221EntityDiscovery>& service,
                                             const std::shared_ptr<AVBInterface>&) {
  reattach([this, service] { advertise(*service); });
}

void AVBVirtualEntity::didAddAECP(const AECPService& service, const std::shared_ptr<AVBInterface>&) {
  // A new service knows no handlers, so this one is set again under the same entity ID that detach
  // uses to remove it.
  reattach([this, service] { service->setCommandHandler(sharedSelf(this), publishedEntity()->entityID()); });
}

void AVBVirtualEntity::didAddACMP(const ACMPService& service, const std::shared_ptr<AVBInterface>&) {
  reattach([this, service] { service->setHandler(sharedSelf(this), publishedEntity()->entityID()); });
}

void AVBVirtualEntity::didAddMSRPListener(const std::shared_ptr<AVBMSRPListener>& service,
                                          const std::shared_ptr<AVBInterface>&) {
  // The new listener service has no record of earlier registrations, so each connected input
  // registers again. The entity becomes a client first, and the preregistered attributes are sent
  // last, when all those inputs have registered.
  reattach([this, service] {
    service->addClient(sharedSelf(this));
    for (const auto& stream : state_->streams.all(Input)) {
      if (stream->connected()) stream->registerMSRPListener();
    }
    service->sendPreregisteredAttributes();
  });
}

void AVBVirtualEntity::didAddMSRPTalker(const std::shared_ptr<AVBMSRPTalker>& service,
                                        const std::shared_ptr<AVBInterface>&) {
  // The counterpart for outputs: connected streams register with the new talker service after the
  // entity has become its client.
  reattach([this, service] {
    service->addClient(sharedSelf(this));
    for (const auto& stream : state_->streams.all(Output)) {
      if (stream->connected()) stream->registerMSRPTalker();
    }
  });
}

// Streams

std::shared_ptr<AVBVirtualStream> AVBVirtualEntity::inputStreamForUniqueID(std::uint16_t uniqueID) {
  // Asking for a stream creates it if it isn't there. To look without creating one, use
  // hasInputStreamForUniqueID.
  return state_->streams.findOrCreate(Input, uniqueID);
}

std::shared_ptr<AVBVirtualStream> AVBVirtualEntity::outputStreamForUniqueID(std::uint16_t uniqueID) {
  return state_->streams.findOrCreate(Output, uniqueID);
}

bool AVBVirtualEntity::hasInputStreamForUniqueID(std::uint16_t uniqueID) const {
  return state_->streams.find(Input, uniqueID) != nullptr;
}

bool AVBVirtualEntity::hasOutputStreamForUniqueID(std::uint16_t uniqueID) const {
  return state_->streams.find(Output, uniqueID) != nullptr;
}

void AVBVirtualEntity::removeInputStreamForUniqueID(std::uint16_t uniqueID) { state_->streams.remove(Input, uniqueID); }

void AVBVirtualEntity::removeOutputStreamForUniqueID(std::uint16_t uniqueID) {
  state_->streams.remove(Output, uniqueID);
}

std::shared_ptr<AVBVirtualStream> AVBVirtualEntity::createInputStreamForUniqueID(std::uint16_t uniqueID) {
  return std::make_shared<AVBVirtualStream>(uniqueID);
}

std::shared_ptr<AVBVirtualStream> AVBVirtualEntity::createOutputStreamForUniqueID(std::uint16_t uniqueID) {
  return std::make_shared<AVBVirtualStream>(uniqueID);
}

// Reports

bool AVBVirtualEntity::ACMPDidReceiveCommand(const AVB17221ACMPMessage& command, const ACMPService& service) {
  state_->acmp.receive(command, service);
  return false;
}

void AVBVirtualEntity::didEndClockGrandmasterChangeForClock(CNgPTPDomain& clock) {
  // While unpublished there is no advertisement to change; takeClockIdentities fetches the
  // grandmaster at the next publishing if the model supports gPTP.
  const auto discovery = isPublished() ? serviceOf(*this, &AVBInterface::entityDiscovery) : nullptr;
  if (!discovery) return;
  std::ignore = discovery->changeEntityWithEntityID(entityModel_->entityID(), clock.grandmasterIdentity());
}

// Controllers learn the association ID from the advertisement, so it follows the model at once.
void AVBVirtualEntity::advertiseAssociationID() {
  // The record is updated even while unpublished, so that the next publishing carries the new ID.
  // Sharing the queue with publishEntity keeps the check of the published flag in step with it.
  state_->publication.queue().sync([this] {
    const auto record = publishedEntity();
    record->setAssociationID(entityModel_->associationID());
    record->setAssociationIDValid(entityModel_->isAssociationIDValid());
    const auto discovery = isPublished() ? serviceOf(*this, &AVBInterface::entityDiscovery) : nullptr;
    if (!discovery) return;
    std::ignore = discovery->changeAssociationIDOfEntity(record->entityID(), record->associationID(),
                                                         record->entityCapabilities());
  });
}

void AVBVirtualEntity::didUpdateProperites(std::uint32_t changedProperties) {
  // A bit mask of what changed: only the available index is copied back from the record to the
  // model, and other changes are ignored.
  if ((changedProperties & AVB17221EntityPropertyChanged::kAvailableIndex) == 0) return;
  entityModel_->setAvailableIndex(publishedEntity()->availableIndex());
}

void AVBVirtualEntity::didRegisterListenerStreamID(std::uint64_t streamID, AVBMSRPListenerDeclaration event,
                                                   const std::shared_ptr<AVBInterface>& source) {
  // ReadyFailed counts as ready, since it means that at least one listener can receive the stream
  // although another can't. A plain failure clears the flag.
  const bool ready = event == AVBMSRPListenerDeclaration::Ready || event == AVBMSRPListenerDeclaration::ReadyFailed;
  // Stream reports from an interface other than the entity's own are ignored, here and in the
  // three methods below.
  if (source == interface()) recordListenerReady(state_->streams, streamID, ready);
}

void AVBVirtualEntity::didDeregisterListenerStreamID(std::uint64_t streamID,
                                                     const std::shared_ptr<AVBInterface>& source) {
  if (source == interface()) recordListenerReady(state_->streams, streamID, false);
}

void AVBVirtualEntity::didRegisterTalkerAttribute(const AVBMSRPTalkerAttribute& attribute,
                                                  const std::shared_ptr<AVBMSRPTalker>& talker) {
  if (talker->interface() == interface()) recordTalkerAttribute(state_->streams, attribute.streamID(), attribute);
}

void AVBVirtualEntity::didDeregisterTalkerStreamID(std::uint64_t streamID,
                                                   const std::shared_ptr<AVBMSRPTalker>& talker) {
  // The empty attribute erases the one stored by didRegisterTalkerAttribute on every stream with
  // this ID.
  if (talker->interface() == interface()) recordTalkerAttribute(state_->streams, streamID, std::nullopt);
}

}  // namespace kelvane

// The listener's side of connection management: it passes a controller's command on to the talker, and answers when
// the talker has.

#include <tuple>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/log.h"
#include "kelvane/virtual/internal/acmp_responder.h"
#include "kelvane/virtual/virtual_entity.h"

namespace kelvane {
namespace {

constexpr auto kInput = StreamDirection::Input;

bool failed(const std::optional<Error>& error) { return error && !error->is(KSReturn::Success); }

bool isConnectedElsewhere(const AVBVirtualStream& stream, const AVBVirtualStreamConnection& talker) {
  return stream.connected() && stream.talker() != talker;
}

ACMPStatus statusOfFailedConnection(const Error& error, const AVBVirtualStreamConnection& talker) {
  if (!error.is(KSReturn::Timeout)) return ACMPStatus::ListenerMisbehaving;
  logDefault("Failed to receive ACMP CONNECT_TX Response from 0x%016" PRIx64 " for uniqued ID 0x%04hx\n",
             talker.entityID(), talker.uniqueID());
  return ACMPStatus::ListenerTalkerTimeout;
}

std::shared_ptr<AVB17221ACMPInterface> currentACMPService(const std::weak_ptr<AVBInterface>& interface) {
  const auto owner = interface.lock();
  return owner ? owner->acmp() : nullptr;
}

}  // namespace

void ACMPResponder::connectRX(Exchange& exchange) {
  const auto stream = streams_.find(kInput, exchange.listener().uniqueID());
  if (stream && publication_.queue().sync([&] { return isConnectedElsewhere(*stream, exchange.talker()); })) {
    return exchange.send(ACMPStatus::ListenerExclusive);
  }
  const auto ticket = connections_.admit();
  if (!ticket) return;

  // Runs on the acmp queue. The service's own must not wait for the publishing queue, since unpublishing waits for it.
  auto accepted = [this, owner = weakSelf(&entity_), exchange, ticket](const AVB17221ACMPMessage& response) mutable {
    const auto withdrawal = exchange.forwarded(ACMPMessageType::DisconnectTXCommand);
    const auto entity = owner.lock();
    const ACMPStatus status = entity ? completeConnection(exchange, response) : ACMPStatus::ListenerMisbehaving;

    // The talker holds bandwidth for us until it hears otherwise. But a republished entity may be asking it again.
    const bool republished = entity && !publication_.isCurrent(exchange.publication) && entity->isPublished();
    if (status != ACMPStatus::Success && !republished) {
      exchange.service->sendACMPCommandMessage(withdrawal, [ticket](auto&&...) {});
    }
    exchange.send(status);
  };
  exchange.service->sendACMPCommandMessage(
      exchange.forwarded(ACMPMessageType::ConnectTXCommand),
      [queue = queue_, interface = std::weak_ptr(entity_.interface()), exchange, accepted](
          const auto& error, const AVB17221ACMPMessage& response) mutable {
        if (failed(error)) {
          // The reason may be that the service has been replaced, and then only its successor can send.
          if (auto current = currentACMPService(interface)) exchange.service = std::move(current);
          return exchange.send(statusOfFailedConnection(*error, exchange.talker()));
        }
        if (response.status() != ACMPStatus::Success) return exchange.send(response.status());
        queue.async([accepted, response]() mutable { accepted(response); });
      });
}

ACMPStatus ACMPResponder::completeConnection(Exchange& exchange, const AVB17221ACMPMessage& response) {
  const auto stream = streams_.findOrCreate(kInput, exchange.listener().uniqueID());
  ACMPStatus status = ACMPStatus::ListenerMisbehaving;
  if (!stream) return status;

  std::ignore = publication_.commit(exchange.publication, [&] {
    // Another connection may have been completed while the talker was being asked.
    status = isConnectedElsewhere(*stream, exchange.talker()) ? ACMPStatus::ListenerExclusive : ACMPStatus::Success;
    if (status != ACMPStatus::Success) return;

    if (stream->streamID() != response.streamID()) {
      if (stream->connected()) stopListening(*stream);
      stream->setReceivedTalkerAttribute(std::nullopt);  // An idle stream hears of its last stream ID too, or of 0.
    }
    stream->setDestinationMAC(response.destinationMAC());
    stream->setStreamID(response.streamID());
    stream->setVlanID(response.vlanID());
    stream->setStreamingWait(hasFlag(response.flags(), ACMPFlags::StreamingWait));
    stream->setTalker(exchange.talker());
    stream->setConnected(true);
    stream->registerMSRPListener();

    exchange.describe(stream.get());
    exchange.answer.setConnectionCount(response.connectionCount());
  });
  return status;
}

void ACMPResponder::disconnectRX(Exchange& exchange) {
  const auto ticket = connections_.admit();
  if (!ticket) return;

  // The stream ends now, whatever the talker will say.
  const auto stream = streams_.find(kInput, exchange.listener().uniqueID());
  const bool wasConnected = stream && publication_.queue().sync([&] {
    if (!stream->connected() || stream->talker() != exchange.talker()) return false;
    stopListening(*stream);
    stream->setStreamID(0);
    stream->setDestinationMAC(std::nullopt);
    stream->setVlanID(0);
    return true;
  });
  if (!wasConnected) return exchange.send(ACMPStatus::NotConnected);

  exchange.service->sendACMPCommandMessage(
      exchange.forwarded(ACMPMessageType::DisconnectTXCommand),
      [exchange, ticket](const std::optional<Error>& error, const AVB17221ACMPMessage& response) mutable {
        if (!failed(error)) {
          exchange.send(response.status() == ACMPStatus::NotConnected ? ACMPStatus::Success : response.status());
        } else if (error->is(KSReturn::Timeout)) {
          exchange.send(ACMPStatus::ListenerTalkerTimeout);
        }
      });
}

void ACMPResponder::getRXState(Exchange& exchange) {
  const auto stream = streams_.find(kInput, exchange.listener().uniqueID());
  publication_.queue().sync([&] {
    const auto talker = (stream ? stream->talker() : std::nullopt).value_or(AVBVirtualStreamConnection());
    exchange.describe(stream.get());
    exchange.answer.setTalkerEntityID(talker.entityID());
    exchange.answer.setTalkerUniqueID(talker.uniqueID());
    exchange.answer.setConnectionCount(stream && stream->connected() ? 1 : 0);
  });
  exchange.send(ACMPStatus::Success);
}

void ACMPResponder::stopListening(AVBVirtualStream& stream) {
  stream.deregisterMSRPListener();
  stream.setConnected(false);
  stream.setReceivedTalkerAttribute(std::nullopt);
}

}  // namespace kelvane

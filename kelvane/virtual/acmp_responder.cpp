// What the talker and the listener share: the way from a command to its handler, and back.

#include "kelvane/virtual/internal/acmp_responder.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

#include "kelvane/platform/log.h"
#include "kelvane/virtual/virtual_entity.h"

namespace kelvane {

using enum StreamDirection;

struct ACMPResponder::Route {
  ACMPMessageType type;
  std::string_view activity;
  StreamDirection direction;
  bool needsPermission;
  void (ACMPResponder::*handler)(Exchange&);
};

const ACMPResponder::Route* ACMPResponder::routeOf(ACMPMessageType type) {
  using enum ACMPMessageType;
  static constexpr std::array<Route, 7> kRoutes{{
      {ConnectTXCommand, "ACMP_ConnectTX", Output, true, &ACMPResponder::connectTX},
      {DisconnectTXCommand, "ACMP_DisconnectTX", Output, true, &ACMPResponder::disconnectTX},
      {GetTXStateCommand, "ACMP_GetTXState", Output, false, &ACMPResponder::getTXState},
      {GetTXConnectionCommand, "ACMP_GetTXConnection", Output, false, &ACMPResponder::getTXConnection},
      {ConnectRXCommand, "ACMP_ConnectRX", Input, true, &ACMPResponder::connectRX},
      {DisconnectRXCommand, "ACMP_DisconnectRX", Input, true, &ACMPResponder::disconnectRX},
      {GetRXStateCommand, "ACMP_GetRXState", Input, false, &ACMPResponder::getRXState},
  }};
  const auto route = std::ranges::find(kRoutes, type, &Route::type);
  return route == kRoutes.end() ? nullptr : &*route;
}

void ACMPResponder::receive(const AVB17221ACMPMessage& command, std::shared_ptr<AVB17221ACMPInterface> service) {
  const Route* route = routeOf(command.messageType());
  auto ticket = commands_.admit();
  if (!route || !ticket) return;

  Exchange exchange{command.copy(), std::move(service), publication_.current()};
  exchange.answer.setMessageType(responseTypeOf(route->type));
  queue_.async(
      [this, owner = weakSelf(&entity_), route, exchange = std::move(exchange), ticket = std::move(ticket)]() mutable {
        const auto entity = owner.lock();
        if (entity && publication_.isCurrent(exchange.publication)) accept(*route, exchange);
      });
}

void ACMPResponder::accept(const Route& route, Exchange& exchange) {
  const bool asTalker = route.direction == Output;
  const auto own = asTalker ? exchange.talker() : exchange.listener();
  if (own.entityID() != entity_.publishedEntity()->entityID()) return;

  const LogActivity activity(route.activity);
  if (route.type == ACMPMessageType::GetTXConnectionCommand) {
    logDebug("talker uniqueID 0x%04hx connection %hu", own.uniqueID(), exchange.answer.connectionCount());
  } else {
    logDebug("%s uniqueID 0x%04hx", asTalker ? "talker" : "listener", own.uniqueID());
  }

  if (route.needsPermission && !entity_.allowCommandsFromController(exchange.answer.controllerEntityID())) {
    return exchange.send(ACMPStatus::ControllerNotAuthorized);
  }
  if (own.uniqueID() >= streamCount(route.direction)) {
    return exchange.send(asTalker ? ACMPStatus::TalkerUnknownID : ACMPStatus::ListenerUnknownID);
  }
  (this->*route.handler)(exchange);
}

std::size_t ACMPResponder::streamCount(StreamDirection direction) const {
  const auto configuration = entity_.entityModel()->currentConfigurationObject();
  if (!configuration) return 0;
  return (direction == Input ? configuration->inputStreams() : configuration->outputStreams()).size();
}

void ACMPResponder::disconnectAll() {
  for (const auto& stream : streams_.all(Input)) stopListening(*stream);
  for (const auto& stream : streams_.all(Output)) stopTalking(*stream);
}

void ACMPResponder::disconnectMissingStreams() {
  publication_.queue().sync([this] {
    for (const auto direction : {Input, Output}) {
      const std::size_t count = streamCount(direction);
      for (const auto& stream : streams_.all(direction)) {
        if (stream->uniqueID() < count || !stream->connected()) continue;
        direction == Input ? stopListening(*stream) : stopTalking(*stream);
      }
    }
  });
}

void ACMPResponder::Exchange::describe(const AVBVirtualStream* stream) {
  answer.setStreamID(stream ? stream->streamID() : 0);
  answer.setDestinationMAC(stream ? stream->destinationMAC() : std::nullopt);
  answer.setVlanID(stream ? stream->vlanID() : 0);
}

void ACMPResponder::Exchange::send(ACMPStatus status) {
  answer.setStatus(status);
  std::ignore = service->sendACMPResponseMessage(answer);
}

AVB17221ACMPMessage ACMPResponder::Exchange::forwarded(ACMPMessageType type) const {
  auto command = answer;
  command.setMessageType(type);
  command.setStatus(ACMPStatus::Success);
  if (type == ACMPMessageType::DisconnectTXCommand) command.setStreamID(0);
  return command;
}

}  // namespace kelvane

#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "kelvane/protocol/aem_payloads.h"
#include "kelvane/virtual/internal/entity_state.h"

// The shape that the AEM handlers share.

namespace kelvane::aem {

using Command = AVBVirtualEntity::Command;
using Response = AVBVirtualEntity::Response;

/// When a handler tests that the controller may change the entity. Peers can tell the orders apart.
enum class Permission { NotNeeded, BeforeLookup, AfterLookup };

inline Response respond(const Command& command, AECPStatus status) {
  return AVBVirtualEntity::responseTo(command, status);
}

Response respond(const Command& command, AECPStatus status, Payload auto payload) {
  return AVBVirtualEntity::responseTo(command, status, encode(std::move(payload)));
}

inline bool isPermitted(const AVBVirtualEntity& entity, const Command& command) {
  return entity.allowCommandsFromController(command.controllerEntityID());
}

/// The command's payload, with zeros for the bytes that are missing.
template <Payload T>
T decodePadded(const Command& command) {
  Bytes data = command.commandSpecificData();
  data.resize(encode(T{}).size());
  return decode<T>(data).value_or(T{});
}

/// The descriptor of the current configuration; null if there is none.
template <class Object>
std::shared_ptr<Object> currentObject(const AVBVirtualEntity& entity, Target target) {
  const auto configuration = entity.entityModel()->currentConfigurationObject();
  return configuration ? configuration->objectOfType<Object>(target.type, target.index) : nullptr;
}

/// Answers with `action(T& payload)`, unless the payload is too short or, next, the controller is refused.
template <Payload T, class Action>
Response withPayload(const AVBVirtualEntity& entity, const Command& command, Permission permission, Action action) {
  auto payload = decode<T>(command.commandSpecificData());
  if (!payload) return respond(command, AECPStatus::BadArguments);
  if (permission == Permission::BeforeLookup && !isPermitted(entity, command)) {
    return respond(command, AECPStatus::EntityAcquired);
  }
  return action(*payload);
}

inline Target targetOf(const Target& payload) { return payload; }
Target targetOf(const auto& payload) { return payload.target; }

/// Likewise with `action(T& payload, Object& descriptor)`, for a command to a descriptor of the current configuration
/// that is of one of `types`.
template <Payload T, class Object, class Action>
Response withDescriptor(const AVBVirtualEntity& entity, const Command& command, Permission permission,
                        std::initializer_list<DescriptorType> types, Action action) {
  return withPayload<T>(entity, command, permission, [&](T& payload) -> Response {
    const Target target = targetOf(payload);
    if (std::ranges::count(types, target.type) == 0) return respond(command, AECPStatus::BadArguments);
    const auto object = currentObject<Object>(entity, target);
    if (!object) return respond(command, AECPStatus::NoSuchDescriptor);
    if (permission == Permission::AfterLookup && !isPermitted(entity, command)) {
      return respond(command, AECPStatus::EntityAcquired);
    }
    return action(payload, *object);
  });
}

/// The wire form of a rate, size or format; 0 if it is absent.
template <class T>
typename T::Word wordOf(const std::optional<T>& value) {
  return value ? value->word() : typename T::Word{};
}

}  // namespace kelvane::aem

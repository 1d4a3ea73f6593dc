#pragma once

#include <concepts>
#include <cstdint>
#include <utility>

namespace kelvane {

enum class ACMPMessageType : std::uint8_t;
enum class AECPMessageType : std::uint8_t;

/// In both protocols a command's type is even, and its response's is the next.
template <class T>
concept ControlMessageType = std::same_as<T, ACMPMessageType> || std::same_as<T, AECPMessageType>;

constexpr bool isResponse(ControlMessageType auto type) { return (std::to_underlying(type) & 1) != 0; }

/// The command of the pair that `type` belongs to.
template <ControlMessageType Type>
constexpr Type commandTypeOf(Type type) {
  return static_cast<Type>(std::to_underlying(type) & ~1);
}

/// The response of the pair that `type` belongs to.
template <ControlMessageType Type>
constexpr Type responseTypeOf(Type type) {
  return static_cast<Type>(std::to_underlying(type) | 1);
}

}  // namespace kelvane

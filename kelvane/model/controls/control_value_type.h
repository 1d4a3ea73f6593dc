#pragma once

#include <cstdint>

namespace kelvane {

/// The control value types of IEEE 1722.1: bits 13..0 of a control_value_type word. A peer may send any other too.
enum class ControlValueType : std::uint16_t {
  LinearInt8 = 0x0000,
  LinearUInt8,
  LinearInt16,
  LinearUInt16,
  LinearInt32,
  LinearUInt32,
  LinearInt64,
  LinearUInt64,
  LinearFloat,
  LinearDouble,
  SelectorInt8 = 0x000a,
  SelectorUInt8,
  SelectorInt16,
  SelectorUInt16,
  SelectorInt32,
  SelectorUInt32,
  SelectorInt64,
  SelectorUInt64,
  SelectorFloat,
  SelectorDouble,
  SelectorString = 0x0014,
  ArrayInt8 = 0x0015,
  ArrayUInt8,
  ArrayInt16,
  ArrayUInt16,
  ArrayInt32,
  ArrayUInt32,
  ArrayInt64,
  ArrayUInt64,
  ArrayFloat,
  ArrayDouble,
  UTF8 = 0x001f,
  BodePlot = 0x0020,
  SMPTETime = 0x0021,
  SampleRate = 0x0022,
  GPTPTime = 0x0023,
  Vendor = 0x3ffe,
};

/// The linear, selector and array types each come in ten numeric kinds, and their families go by the first of them.
/// Any other type is a family of its own.
constexpr ControlValueType familyOf(ControlValueType type) {
  using enum ControlValueType;
  if (type <= LinearDouble) return LinearInt8;
  if (type <= SelectorDouble) return SelectorInt8;
  return type >= ArrayInt8 && type <= ArrayDouble ? ArrayInt8 : type;
}

constexpr bool isLinear(ControlValueType type) { return familyOf(type) == ControlValueType::LinearInt8; }

}  // namespace kelvane

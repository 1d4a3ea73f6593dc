#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvane {

/// The descriptor types of IEEE 1722.1. A peer may send any other 16-bit value as well.
enum class DescriptorType : std::uint16_t {
  Entity = 0x0000,
  Configuration = 0x0001,
  AudioUnit = 0x0002,
  VideoUnit = 0x0003,
  SensorUnit = 0x0004,
  StreamInput = 0x0005,
  StreamOutput = 0x0006,
  JackInput = 0x0007,
  JackOutput = 0x0008,
  AVBInterface = 0x0009,
  ClockSource = 0x000a,
  MemoryObject = 0x000b,
  Locale = 0x000c,
  Strings = 0x000d,
  StreamPortInput = 0x000e,
  StreamPortOutput = 0x000f,
  ExternalPortInput = 0x0010,
  ExternalPortOutput = 0x0011,
  InternalPortInput = 0x0012,
  InternalPortOutput = 0x0013,
  AudioCluster = 0x0014,
  VideoCluster = 0x0015,
  SensorCluster = 0x0016,
  AudioMap = 0x0017,
  VideoMap = 0x0018,
  SensorMap = 0x0019,
  Control = 0x001a,
  SignalSelector = 0x001b,
  Mixer = 0x001c,
  Matrix = 0x001d,
  MatrixSignal = 0x001e,
  SignalSplitter = 0x001f,
  SignalCombiner = 0x0020,
  SignalDemultiplexer = 0x0021,
  SignalMultiplexer = 0x0022,
  SignalTranscoder = 0x0023,
  ClockDomain = 0x0024,
  ControlBlock = 0x0025,
  Invalid = 0xffff,  ///< Not set.
};

/// The types above, bar `Invalid`, are the numbers below this.
inline constexpr std::size_t kDescriptorTypeCount = 38;

/// The longest descriptor that a READ_DESCRIPTOR response can carry.
inline constexpr std::size_t kMaximumDescriptorLength = 508;

/// The size of every text field in a descriptor.
inline constexpr std::size_t kDescriptorTextLength = 64;

}  // namespace kelvane

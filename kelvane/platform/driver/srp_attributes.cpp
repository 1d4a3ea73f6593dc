/*
 * Defines how MVRP and MSRP attributes are laid out in bytes. Tables give each type's length, key
 * and counters, and each struct has a pair of conversions, `of` and `attribute`, which must handle
 * the fields in the same order. The key lengths matter beyond the tables, since the ports write
 * some keys out by hand as a type and a number.
 */
#include "kelvane/platform/driver/srp_attributes.h"

#include <utility>

#include "kelvane/platform/bits.h"

namespace kelvane::driver::mrp {
namespace {

using Priority = BitField<std::uint8_t, 7, 5>;
using Rank = BitField<std::uint8_t, 4>;

using Counter = AttributeType::Counter;
constexpr Counter kVLANID{.offset = 0, .width = 2};
// The last two of the stream ID's eight bytes; the destination follows at offset 8.
constexpr Counter kUniqueID{.offset = 6, .width = 2};
constexpr Counter kDestination{.offset = 8, .width = 6};
constexpr Counter kClassID{.offset = 0, .width = 1};
constexpr Counter kClassPriority{.offset = 1, .width = 1};

constexpr AttributeType kMVRPTypes[] = {
    {.id = VLAN::kType, .length = 2, .keyLength = 2, .counters = {kVLANID}},
};

// An advertisement's 25 bytes are 8 + 6 + 2 + 2 + 2 + 1 + 4, and a failure adds a bridge ID of 8
// and a code of 1 to make 34. Both are keyed by the stream ID alone and name each other as rivals.
constexpr AttributeType kMSRPTypes[] = {
    {.id = Talker::kAdvertiseType,
     .length = 25,
     .keyLength = 8,
     .counters = {kUniqueID, kDestination},
     .rival = Talker::kFailedType},
    {.id = Talker::kFailedType,
     .length = 34,
     .keyLength = 8,
     .counters = {kUniqueID, kDestination},
     .rival = Talker::kAdvertiseType},
    {.id = Listener::kType, .length = 8, .keyLength = 8, .counters = {kUniqueID}, .hasSubtype = true},
    {.id = Domain::kType, .length = 4, .keyLength = 4, .counters = {kClassID, kClassPriority}},
};

}  // namespace

// In MVRP a new declaration means a change of topology and makes bridges forget addresses, so we only ever join.
constinit const Application kMVRP{.groupAddress = 0x0180C2000021, .etherType = 0x88F5, .types = kMVRPTypes};

constinit const Application kMSRP{
    .groupAddress = 0x0180C200000E,
    .etherType = 0x22EA,
    .hasListLength = true,
    .declaresNew = true,
    .types = kMSRPTypes,
};

VLAN VLAN::of(const Attribute& attribute) { return {ByteReader(attribute.value).u16()}; }

Attribute VLAN::attribute() const {
  Attribute attribute{.type = kType};
  ByteWriter(attribute.value).u16(vlanID);
  return attribute;
}

Talker Talker::of(const Attribute& attribute) {
  ByteReader reader(attribute.value);
  // Braces evaluate their elements from left to right, which the reader depends on; arguments in
  // parentheses would have no such order.
  Talker talker{reader.u64(), reader.u48(), reader.u16(), reader.u16(), reader.u16()};
  const std::uint8_t priorityAndRank = reader.u8();
  talker.priority = Priority::of(priorityAndRank);
  talker.rank = Rank::of(priorityAndRank);
  talker.accumulatedLatency = reader.u32();
  talker.failureBridgeID = reader.u64();
  talker.failureCode = reader.u8();
  return talker;
}

Attribute Talker::attribute() const {
  Attribute attribute{.type = kAdvertiseType};
  ByteWriter writer(attribute.value);
  writer.u64(streamID).u48(destination).u16(vlanID).u16(maxFrameSize).u16(maxIntervalFrames);
  // Priority takes the top three bits and rank the one below: priority 3 with rank 1 gives 0x70.
  // The failure fields are not written, even if they are set.
  writer.u8(Rank::with(Priority::with(std::uint8_t{0}, priority), rank)).u32(accumulatedLatency);
  return attribute;
}

Listener Listener::of(const Attribute& attribute) {
  // The declaration travels in the subtype, outside the value, so a listener that turns from
  // asking to ready keeps its key.
  return {ByteReader(attribute.value).u64(), ListenerDeclaration{attribute.subtype}};
}

Attribute Listener::attribute() const {
  Attribute attribute{.type = kType, .subtype = std::to_underlying(declaration)};
  ByteWriter(attribute.value).u64(streamID);
  return attribute;
}

Domain Domain::of(const Attribute& attribute) {
  ByteReader reader(attribute.value);
  return {reader.u8(), reader.u8(), reader.u16()};
}

Attribute Domain::attribute() const {
  Attribute attribute{.type = kType};
  ByteWriter(attribute.value).u8(trafficClass).u8(priority).u16(vlanID);
  return attribute;
}

}  // namespace kelvane::driver::mrp

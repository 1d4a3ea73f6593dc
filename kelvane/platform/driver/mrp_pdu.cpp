#include "kelvane/platform/driver/mrp_pdu.h"

#include <algorithm>
#include <iterator>

#include "kelvane/platform/bits.h"
#include "kelvane/platform/link/frame.h"

namespace kelvane::driver::mrp {
namespace {

constexpr std::uint8_t kProtocolVersion = 0;
constexpr std::uint16_t kEndMark = 0;
// Keeps the longest vector well inside one frame.
constexpr std::size_t kMaximumValuesSent = 1024;

// The header of a vector.
using LeaveAllField = BitField<std::uint8_t, 15, 13>;
using ValueCount = BitField<std::size_t, 12, 0>;
constexpr std::uint8_t kLeaveAll = 1;

using Items = std::span<const Pdu::Item>;

// Small numbers that share a byte as its digits, the first being the most significant.
struct Packing {
  unsigned radix;
  std::size_t perByte;

  constexpr std::size_t bytesFor(std::size_t count) const { return (count + perByte - 1) / perByte; }

  constexpr unsigned power(std::size_t exponent) const { return exponent == 0 ? 1 : radix * power(exponent - 1); }
  constexpr unsigned weight(std::size_t position) const { return power(perByte - 1 - position % perByte); }

  bool isValid(ByteView packed) const {
    return std::ranges::all_of(packed, [this](unsigned byte) { return byte < power(perByte); });
  }

  std::uint8_t digit(ByteView packed, std::size_t position) const {
    return static_cast<std::uint8_t>(packed[position / perByte] / weight(position) % radix);
  }

  void write(ByteWriter& writer, Items items, unsigned (*digitOf)(const Pdu::Item&)) const {
    unsigned byte = 0;
    for (std::size_t position = 0; position < items.size(); ++position) {
      byte += digitOf(items[position]) * weight(position);
      if (weight(position) == 1 || position + 1 == items.size()) {
        writer.u8(static_cast<std::uint8_t>(byte));
        byte = 0;
      }
    }
  }
};

constexpr Packing kEvents{.radix = 6, .perByte = 3};
constexpr Packing kSubtypes{.radix = 4, .perByte = 4};

Attribute successor(const AttributeType& type, Attribute attribute) {
  for (const auto [offset, width] : type.counters) {
    const auto field = std::span(attribute.value).subspan(offset, width);
    ByteWriter(field).number(ByteReader(field).number(width) + 1, width);
  }
  return attribute;
}

// Consumes an end mark if one is next. The end of the data counts as one, be it in the middle of the mark.
bool takeEndMark(ByteReader& reader) {
  ByteReader ahead = reader;
  if (ahead.number(std::min(sizeof(kEndMark), reader.remaining())) != kEndMark) return false;
  reader = ahead;
  return true;
}

void readVector(ByteReader& reader, const AttributeType& type, Pdu& pdu) {
  const std::uint16_t header = reader.u16();
  const std::size_t count = ValueCount::of(header);
  const ByteView firstValue = reader.bytes(type.length);
  const ByteView events = reader.bytes(kEvents.bytesFor(count));
  const ByteView subtypes = reader.bytes(type.hasSubtype ? kSubtypes.bytesFor(count) : 0);
  if (LeaveAllField::of(header) > kLeaveAll || !kEvents.isValid(events)) reader.fail();
  if (!reader.ok()) return;

  if (LeaveAllField::of(header) == kLeaveAll) pdu.leaveAll.insert(type.id);
  Attribute attribute{.type = type.id};
  std::ranges::copy(firstValue, attribute.value.begin());
  for (std::size_t position = 0; position < count; ++position) {
    if (type.hasSubtype) attribute.subtype = kSubtypes.digit(subtypes, position);
    if (!type.hasSubtype || attribute.subtype != 0) {
      pdu.items.push_back({attribute, Event{kEvents.digit(events, position)}});
    }
    attribute = successor(type, attribute);
  }
}

void skipVector(ByteReader& reader, std::size_t valueLength) {
  const std::size_t count = ValueCount::of(reader.u16());
  reader.skip(valueLength + kEvents.bytesFor(count));
}

void readMessage(ByteReader& reader, const Application& application, Pdu& pdu) {
  const AttributeType* type = application.type(reader.u8());
  const std::size_t valueLength = reader.u8();
  if (type && type->length != valueLength) return reader.fail();

  if (!application.hasListLength) {
    while (!takeEndMark(reader)) type ? readVector(reader, *type, pdu) : skipVector(reader, valueLength);
    return;
  }
  ByteReader list(reader.bytes(reader.u16()));
  while (type && !takeEndMark(list)) readVector(list, *type, pdu);
  if (!list.ok()) reader.fail();
}

// How many of the leading items fit one vector.
std::size_t runLength(const AttributeType& type, Items items) {
  const auto head = items.first(std::min(items.size(), kMaximumValuesSent));
  const auto last = std::ranges::adjacent_find(head, [&](const Pdu::Item& item, const Pdu::Item& next) {
    return successor(type, item.attribute).value != next.attribute.value;
  });
  return last == head.end() ? head.size() : static_cast<std::size_t>(last - head.begin()) + 1;
}

// Fills frames with vectors, opening and closing messages as their type changes.
class Encoder {
 public:
  explicit Encoder(const Application& application) : application_(application) {}

  // `run` is empty in a vector that only carries a leave-all.
  void addVector(const AttributeType& type, Items run, bool leaveAll) {
    const std::size_t size = sizeof(std::uint16_t) + type.length + kEvents.bytesFor(run.size()) +
                             (type.hasSubtype ? kSubtypes.bytesFor(run.size()) : 0);
    if (type_ != &type) closeMessage();
    if (!writer_.fits(size + kFraming)) closeFrame();
    if (!type_) openMessage(type);

    const Attribute first = run.empty() ? Attribute() : run.front().attribute;
    writer_.u16(ValueCount::with(LeaveAllField::with(std::uint16_t{0}, leaveAll ? kLeaveAll : 0), run.size()));
    writer_.bytes(std::span(first.value).first(type.length));
    kEvents.write(writer_, run, [](const Pdu::Item& item) { return static_cast<unsigned>(item.event); });
    if (type.hasSubtype) {
      kSubtypes.write(writer_, run, [](const Pdu::Item& item) -> unsigned { return item.attribute.subtype; });
    }
  }

  std::vector<Bytes> finish() {
    closeFrame();
    return std::move(frames_);
  }

 private:
  // A message header and the end marks of message and frame.
  static constexpr std::size_t kFraming = 8;

  void openMessage(const AttributeType& type) {
    if (writer_.position() == 0) writer_.u8(kProtocolVersion);
    writer_.u8(type.id).u8(type.length);
    if (application_.hasListLength) writer_.u16(0);
    type_ = &type;
    listStart_ = writer_.position();
  }

  void closeMessage() {
    if (!type_) return;
    type_ = nullptr;
    writer_.u16(kEndMark);
    if (!application_.hasListLength) return;
    ByteWriter(std::span(buffer_).subspan(listStart_ - sizeof(std::uint16_t)))
        .u16(static_cast<std::uint16_t>(writer_.position() - listStart_));
  }

  void closeFrame() {
    closeMessage();
    if (writer_.position() == 0) return;
    frames_.push_back(toBytes(writer_.u16(kEndMark).written()));
    writer_.seek(0);
  }

  const Application& application_;
  std::array<std::uint8_t, kMaxPayloadSize> buffer_{};
  ByteWriter writer_{buffer_};
  const AttributeType* type_ = nullptr;  // Of the open message.
  std::size_t listStart_ = 0;
  std::vector<Bytes> frames_;
};

}  // namespace

const AttributeType* Application::type(std::uint8_t id) const {
  const auto found = std::ranges::find(types, id, &AttributeType::id);
  return found == types.end() ? nullptr : &*found;
}

std::optional<Pdu> decode(const Application& application, ByteView payload) {
  ByteReader reader(payload);
  reader.skip(sizeof(kProtocolVersion));  // Later versions only add to this one.
  Pdu pdu;
  while (!takeEndMark(reader)) readMessage(reader, application, pdu);
  if (!reader.ok()) return std::nullopt;
  return pdu;
}

std::vector<Bytes> encode(const Application& application, const Pdu& pdu) {
  Encoder encoder(application);
  for (const AttributeType& type : application.types) {
    std::vector<Pdu::Item> items;
    std::ranges::copy_if(pdu.items, std::back_inserter(items),
                         [&](const Pdu::Item& item) { return item.attribute.type == type.id; });
    bool leaveAll = pdu.leaveAll.contains(type.id);
    for (Items rest = items; leaveAll || !rest.empty(); leaveAll = false) {
      const std::size_t count = runLength(type, rest);
      encoder.addVector(type, rest.first(count), leaveAll);
      rest = rest.subspan(count);
    }
  }
  return encoder.finish();
}

}  // namespace kelvane::driver::mrp

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "kelvane/platform/bytes.h"

// The data units of the Multiple Registration Protocol (IEEE 802.1Q clause 10.8).

namespace kelvane::driver::mrp {

/// What a data unit says about one attribute value.
enum class Event : std::uint8_t { New, JoinIn, In, JoinEmpty, Empty, Leave };

constexpr bool isDeclaration(Event event) {
  return event == Event::New || event == Event::JoinIn || event == Event::JoinEmpty;
}

/// How an application encodes one kind of attribute.
struct AttributeType {
  /// A number inside the value that grows by one from each value of a vector to the next.
  struct Counter {
    std::uint8_t offset = 0;
    std::uint8_t width = 0;
  };

  std::uint8_t id = 0;
  std::uint8_t length = 0;
  /// How many leading bytes identify the attribute. The others may change while it stays registered.
  std::uint8_t keyLength = 0;
  std::array<Counter, 2> counters;
  /// Whether each value comes with a two-bit subtype, packed four to a byte. Subtype 0 marks a gap in a vector.
  bool hasSubtype = false;
  /// The type whose registration under the same key a registration of this type replaces; 0 for none.
  std::uint8_t rival = 0;
};

/// A protocol built on MRP.
struct Application {
  std::uint64_t groupAddress = 0;
  std::uint16_t etherType = 0;
  bool hasListLength = false;
  /// Whether a declaration begins as `Event::New` rather than as a join.
  bool declaresNew = false;
  std::span<const AttributeType> types;

  /// Null for a type that the application does not define.
  const AttributeType* type(std::uint8_t id) const;
};

struct Attribute {
  static constexpr std::size_t kMaximumLength = 34;

  std::uint8_t type = 0;
  std::array<std::uint8_t, kMaximumLength> value{};  ///< Zero beyond the type's length.
  std::uint8_t subtype = 0;

  bool operator==(const Attribute&) const = default;
};

/// The content of a data unit, with its vectors unrolled.
struct Pdu {
  struct Item {
    Attribute attribute;
    Event event = Event::Empty;

    bool operator==(const Item&) const = default;
  };

  /// The types whose registrations are all called in question, before any item counts.
  std::set<std::uint8_t> leaveAll;
  std::vector<Item> items;
};

/// Nothing if any part of `payload` is malformed. Attribute types of later protocol versions are passed over.
std::optional<Pdu> decode(const Application& application, ByteView payload);

/// As many Ethernet payloads as `pdu` needs; none if it is empty. Neighbouring items that count up share a vector.
std::vector<Bytes> encode(const Application& application, const Pdu& pdu);

}  // namespace kelvane::driver::mrp

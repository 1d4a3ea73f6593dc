/*
 * Maps an AVB interface to its descriptor and stored forms, and an MSRP mapping to its stored
 * forms alone. The codec for MAC addresses comes first, because a specialization has to be
 * declared before the field list makes use of it. Reading a descriptor goes through a length check
 * that may shorten the view before the base class reads the fields.
 */
#include "kelvane/model/topology/avb_interface.h"

#include <algorithm>

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

/// The stored forms always give an address: what cannot be read of one is zero.
template <>
struct field::Codec<AVBMACAddress> {
  static std::size_t size() { return AVBMACAddress::kSize; }
  // Takes 48 bits, the six bytes from 70 up to the interface flags at 76.
  static std::optional<AVBMACAddress> read(ByteReader& reader) { return AVBMACAddress::fromInteger(reader.u48()); }
  static void write(ByteWriter& writer, const AVBMACAddress& address) { writer.bytes(address.bytes()); }
  // An entry that is no string, or a string that does not parse, ends as the zero address, so the
  // result is never empty.
  static std::optional<AVBMACAddress> fromPlist(const Plist& entry) {
    return AVBMACAddress::fromString(entry.optionalString().value_or("")).value_or(AVBMACAddress());
  }
  static Plist toPlist(const AVBMACAddress& address) { return address.stringRepresentation(); }

  // Reads byte by byte and keeps what it got before the text went wrong: "1:2g:3" gives
  // 01:02:00:00:00:00, since the "g" is never passed. An empty place costs only its own byte:
  // "1::3" gives 01:00:03:00:00:00.
  static std::optional<AVBMACAddress> fromXML(const XMLElement& element) {
    AVBMACAddress::Octets bytes{};
    std::string_view rest = trimmed(element.text);
    for (std::uint8_t& byte : bytes) {
      if (const auto number = scanHex32(rest)) {
        // Only the low eight bits stay, so "1A2" gives A2.
        byte = static_cast<std::uint8_t>(*number);
        // Past what the scan took: its "0x", if any, and the digits. Whatever else follows stops the later bytes.
        const std::size_t firstDigit = rest.starts_with("0x") || rest.starts_with("0X") ? 2 : 0;
        // When only digits are left the search returns npos, which substr would throw on; the
        // minimum turns it into the end of the text, and the later bytes stay zero.
        rest =
            trimmed(rest.substr(std::min(rest.find_first_not_of("0123456789abcdefABCDEF", firstDigit), rest.size())));
      }
      // Takes one colon at most, so that a second one marks an empty byte.
      if (rest.starts_with(':')) rest = trimmed(rest.substr(1));
    }
    return AVBMACAddress(bytes);
  }
  static XMLElement toXML(const AVBMACAddress& address) { return {"", address.stringRepresentation()}; }

  static bool equal(const AVBMACAddress& a, const AVBMACAddress& b) { return a == b; }
  static std::uint32_t hash(const AVBMACAddress& address) { return address.hash(); }
  static std::string show(const AVBMACAddress& address, Style /*style*/) { return address.stringRepresentation(); }
};

// The entries need not follow the order of the bytes, as each has its own offset: the clock
// identity at 78 stands before the flags at 76.
const FieldList& AVB17221AEMAVBInterface::fields() const {
  using Interface = AVB17221AEMAVBInterface;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Interface>(
      Identity{AVB17221AEMModelAVBInterfaceKey, {{DescriptorType::AVBInterface, "AVB Interface"}}},
      Value{&Interface::macAddress_, Offset{70}, AVB17221AEMDescriptorMACAddressKey, "MAC Address",
            {.absent = Absent::LeftOut}},
      Value{&Interface::clockIdentity_, Offset{78}, AVB17221AEMDescriptorClockIdentityKey, "Clock Identity"},
      Value{&Interface::interfaceFlags_, Offset{76}, AVB17221AEMDescriptorInterfaceFlagsKey, "Interface Flags",
            {.alias = "interfacec_flags"}},
      Value{&Interface::priority1_, Offset{86}, AVB17221AEMDescriptorPriority1Key, "Priority 1", {.hashShift = 24}},
      Value{&Interface::clockClass_, Offset{87}, AVB17221AEMDescriptorClockClassKey, "Clock Class", {.hashShift = 16}},
      Value{&Interface::offsetScaledLogVariance_, Offset{88}, AVB17221AEMDescriptorOffsetScaledLogVarianceKey,
            "Offset Scaled Log Variance"},
      Value{&Interface::clockAccuracy_, Offset{90}, AVB17221AEMDescriptorClockAccuracyKey, "Clock Accuracy",
            {.hashShift = 24}},
      Value{&Interface::priority2_, Offset{91}, AVB17221AEMDescriptorPriority2Key, "Priority 2", {.hashShift = 16}},
      Value{&Interface::domainNumber_, Offset{92}, AVB17221AEMDescriptorDomainNumberKey, "Domain Number",
            {.hashShift = 8}},
      Value{&Interface::logSyncInterval_, Offset{93}, AVB17221AEMDescriptorLogSyncIntervalKey, "Log Sync Interval"},
      Value{&Interface::logAnnounceInterval_, Offset{94}, AVB17221AEMDescriptorLogAnnounceIntervalKey,
            "Log Announce Interval", {.hashShift = 24}},
      Value{&Interface::logPDelayInterval_, Offset{95}, AVB17221AEMDescriptorLogPDelayIntervalKey,
            "Log PDelay Interval", {.hashShift = 16}},
      Value{&Interface::portNumber_, Offset{96}, AVB17221AEMDescriptorPortNumberKey, "Port Number"});
  // clang-format on
  return list;
}

// A short descriptor ends with the sync interval: the three fields after that are read together or not at all.
bool AVB17221AEMAVBInterface::updateWithDescriptor(ByteView descriptor) {
  // The sync interval is the one byte at 93, so 94 is the first byte past it.
  constexpr std::size_t kShortLength = 94;
  // A view of 96 bytes is cut to 94, though it holds the announce and PDelay intervals at 94 and
  // 95. One of 80 bytes keeps its 80, as the minimum never asks for more than there is.
  if (descriptor.size() < fields().fixedLength())
    descriptor = descriptor.first(std::min(descriptor.size(), kShortLength));
  return AVB17221AEMNamedModelObject::updateWithDescriptor(descriptor);
}

// No value has a place in a descriptor, so these records go by their keys and labels only.
const FieldList& AVB17221AEMMSRPMapping::fields() const {
  using Mapping = AVB17221AEMMSRPMapping;
  // clang-format off
  static const FieldList& list = AEMRecord::fields().extend<Mapping>(
      Identity{AVB17221AEMMSRPMappingKey, "MSRP Mapping"},
      Value{&Mapping::trafficClass_, kNotOnWire, AVB17221AEMMSRPMappingTrafficClassKey, "Traffic Class",
            {.style = Style::Decimal, .hashShift = 16}},
      Value{&Mapping::priority_, kNotOnWire, AVB17221AEMMSRPMappingPriorityKey, "Priority",
            {.style = Style::Decimal, .hashShift = 24}},
      Value{&Mapping::vlanID_, kNotOnWire, AVB17221AEMMSRPMappingVLANIDKey, "VLAN ID", {.style = Style::Decimal}});
  // clang-format on
  return list;
}

}  // namespace kelvane

#include "kelvane/platform/link/frame.h"

#include "kelvane/platform/bits.h"

namespace kelvane::driver {
namespace {

using Priority = BitField<std::uint8_t, 15, 13>;
using VLANID = BitField<std::uint16_t, 11, 0>;

}  // namespace

Bytes bytesOfMAC(MAC address) {
  Bytes bytes(kMACSize);
  ByteWriter(bytes).u48(address);
  return bytes;
}

VLANTag VLANTag::ofControlInformation(std::uint16_t word) { return {VLANID::of(word), Priority::of(word)}; }

std::uint16_t VLANTag::controlInformation() const {
  return Priority::with(VLANID::with(std::uint16_t{0}, vlanID), priority);
}

std::optional<Frame> Frame::parse(ByteView bytes) {
  ByteReader reader(bytes);
  Frame frame{.destination = reader.u48(), .source = reader.u48(), .etherType = reader.u16()};
  if (frame.etherType == kEtherTypeVLAN) {
    frame.vlan = VLANTag::ofControlInformation(reader.u16());
    frame.etherType = reader.u16();
  }
  frame.payload = reader.rest();
  if (!reader.ok() || frame.payload.size() > kMaxPayloadSize) return std::nullopt;
  return frame;
}

ByteView OutgoingFrame::write(MAC source, MutableByteView buffer) const {
  ByteWriter writer(buffer);
  writer.u48(destination).u48(source);
  if (vlan) writer.u16(kEtherTypeVLAN).u16(vlan->controlInformation());
  writer.u16(etherType).bytes(payload).bytes(morePayload);
  if (writer.position() < kMinFrameSize) writer.zeros(kMinFrameSize - writer.position());
  return writer.written();
}

std::set<MAC> groupsOf(std::span<const FrameFilter> filters) {
  std::set<MAC> groups;
  for (const FrameFilter& filter : filters) {
    if (filter.group && isMulticast(*filter.group)) groups.insert(*filter.group);
  }
  return groups;
}

}  // namespace kelvane::driver

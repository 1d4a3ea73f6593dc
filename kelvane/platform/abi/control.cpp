#include "kelvane/platform/abi/control.h"

#include <algorithm>
#include <array>
#include <bit>

namespace kelvane::abi::control {
namespace {

using PackedInfo = std::array<std::uint8_t, AVB1722ControlFrameInfo::kSize>;

constexpr std::size_t kUnusedInfoBytes = 2;

// The packed info holds its integers in the host's byte order, where readers and writers are big-endian.
template <std::integral T>
T hostOrder(T value) {
  return std::endian::native == std::endian::little ? std::byteswap(value) : value;
}

PackedInfo pack(const AVB1722ControlFrameInfo& info) {
  PackedInfo packed;
  ByteWriter writer(packed);
  writer.u8(info.subtype).zeros(kUnusedInfoBytes).u8(info.messageType).u8(info.status);
  writer.u16(hostOrder(info.controlDataLength)).u64(hostOrder(info.streamID));
  writer.u48(info.sourceMAC).u48(info.destinationMAC);
  return packed;
}

AVB1722ControlFrameInfo unpack(const PackedInfo& packed) {
  ByteReader reader(packed);
  const std::uint8_t subtype = reader.u8();
  reader.skip(kUnusedInfoBytes);
  return {.subtype = subtype,
          .messageType = reader.u8(),
          .status = reader.u8(),
          .controlDataLength = hostOrder(reader.u16()),
          .streamID = hostOrder(reader.u64()),
          .sourceMAC = reader.u48(),
          .destinationMAC = reader.u48()};
}

}  // namespace

std::size_t FrameRing::write(std::size_t offset, const AVB1722ControlFrameInfo& info, ByteView payload) const {
  return put(put(offset, pack(info)), payload);
}

bool FrameRing::read(std::uint64_t offset, std::uint64_t length, ControlFrame& frame) const {
  if (offset >= size() || length > size() || length < AVB1722ControlFrameInfo::kSize) return false;
  PackedInfo packed;
  frame.payload.resize(length - packed.size());
  get(get(offset, packed), frame.payload);
  frame.info = unpack(packed);
  return true;
}

std::size_t FrameRing::put(std::size_t offset, ByteView source) const {
  const std::size_t beforeEnd = std::min(source.size(), size() - offset);
  std::ranges::copy(source.first(beforeEnd), memory_.subspan(offset).begin());
  std::ranges::copy(source.subspan(beforeEnd), memory_.begin());
  return (offset + source.size()) % size();
}

std::size_t FrameRing::get(std::size_t offset, MutableByteView target) const {
  const std::size_t beforeEnd = std::min(target.size(), size() - offset);
  std::ranges::copy(memory_.subspan(offset, beforeEnd), target.begin());
  std::ranges::copy(memory_.first(target.size() - beforeEnd), target.subspan(beforeEnd).begin());
  return (offset + target.size()) % size();
}

}  // namespace kelvane::abi::control

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "kelvane/interface/mac_address.h"
#include "kelvane/model/core/descriptor_type.h"
#include "kelvane/platform/bytes.h"
#include "kelvane/platform/text.h"

// Turns a struct into the payload of an AEM message and back. Its `fields()` lists its members in wire order:
//
//     number, enumeration   big-endian
//     AVBMACAddress         six bytes
//     OptionalString        a name in 64 bytes; read as absent if it is not UTF-8, written as zeros if absent
//     another such struct   its fields
//     std::array            its elements
//     std::vector           a 16-bit count and its elements
//     Bytes                 whatever remains

namespace kelvane::aem {

template <class T>
concept Payload = requires(T payload) { payload.fields(); };

namespace detail {

struct Decoder {
  ByteReader reader;

  template <WireScalar T>
  void operator()(T& value) {
    value = reader.read<T>();
  }
  void operator()(AVBMACAddress& address) { address = AVBMACAddress::fromInteger(reader.u48()); }
  void operator()(OptionalString& name) { name = textFromField(reader.bytes(kDescriptorTextLength)); }
  void operator()(Bytes& rest) { rest = toBytes(reader.rest()); }

  template <class T, std::size_t Count>
  void operator()(std::array<T, Count>& elements) {
    for (T& element : elements) (*this)(element);
  }
  template <class T>
  void operator()(std::vector<T>& elements) {
    for (auto count = reader.u16(); count > 0 && reader.ok(); --count) (*this)(elements.emplace_back());
  }
  void operator()(Payload auto& payload) {
    std::apply([this](auto&... field) { ((*this)(field), ...); }, payload.fields());
  }
};

struct Encoder {
  Bytes bytes;

  /// Lengthens the payload, and gives a writer for the new bytes.
  ByteWriter grow(std::size_t size) {
    bytes.resize(bytes.size() + size);
    return ByteWriter(MutableByteView(bytes).last(size));
  }

  void operator()(WireScalar auto value) { grow(sizeof value).write(value); }
  void operator()(AVBMACAddress& address) { grow(AVBMACAddress::kSize).bytes(address.bytes()); }
  void operator()(OptionalString& name) {
    auto writer = grow(kDescriptorTextLength);
    if (name) writeTextField(writer, *name, kDescriptorTextLength);
  }
  void operator()(Bytes& rest) { grow(rest.size()).bytes(rest); }

  template <class T, std::size_t Count>
  void operator()(std::array<T, Count>& elements) {
    for (T& element : elements) (*this)(element);
  }
  template <class T>
  void operator()(std::vector<T>& elements) {
    (*this)(static_cast<std::uint16_t>(elements.size()));
    for (T& element : elements) (*this)(element);
  }
  void operator()(Payload auto& payload) {
    std::apply([this](auto&... field) { ((*this)(field), ...); }, payload.fields());
  }
};

}  // namespace detail

/// Nothing if `data` is too short. Bytes after the last field are ignored.
template <Payload T>
std::optional<T> decode(ByteView data) {
  detail::Decoder decoder{ByteReader(data)};
  std::optional<T> payload(std::in_place);
  decoder(*payload);
  if (!decoder.reader.ok()) payload.reset();
  return payload;
}

/// Whether the result fits a frame is decided when it is sent.
Bytes encode(Payload auto payload) {
  constexpr std::size_t kUsualSize = 16;
  detail::Encoder encoder;
  encoder.bytes.reserve(kUsualSize);
  encoder(payload);
  return std::move(encoder.bytes);
}

}  // namespace kelvane::aem

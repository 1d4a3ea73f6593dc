#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace kelvane {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using MutableByteView = std::span<std::uint8_t>;

/// What travels as one big-endian number: an integer, an enumeration or an IEEE 754 float.
template <class T>
concept WireScalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>;

namespace detail {

template <std::size_t Size>
using Unsigned = std::conditional_t<
    Size == 1, std::uint8_t,
    std::conditional_t<Size == 2, std::uint16_t, std::conditional_t<Size == 4, std::uint32_t, std::uint64_t>>>;

/// A position in borrowed bytes. Once a step has left them, every later step fails too.
template <class Byte>
class Cursor {
 public:
  explicit Cursor(std::span<Byte> data) : data_(data) {}

  /// Whether every step so far stayed within the bytes. Check it before acting on the result.
  [[nodiscard]] bool ok() const { return ok_; }

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return ok_ ? data_.size() - position_ : 0; }

  /// Whether `count` elements of `size` bytes remain. Ask before allocating for a count that a peer gave.
  [[nodiscard]] bool fits(std::size_t count, std::size_t size = 1) const {
    return ok_ && (size == 0 || count <= remaining() / size);
  }

  /// Moves to `offset` from the start.
  void seek(std::size_t offset) {
    ok_ = ok_ && offset <= data_.size();
    if (ok_) position_ = offset;
  }

  /// Fails for a reason of the caller's own.
  void fail() { ok_ = false; }

 protected:
  std::span<Byte> take(std::size_t count) {
    ok_ = fits(count);
    if (!ok_) return {};
    position_ += count;
    return data_.subspan(position_ - count, count);
  }

  std::span<Byte> data_;

 private:
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace detail

/// Reads big-endian values from borrowed bytes. A read that does not fit gives zero or nothing, and fails the reader.
class ByteReader : public detail::Cursor<const std::uint8_t> {
 public:
  explicit ByteReader(ByteView data) : Cursor(data) {}

  template <WireScalar T>
  T read() {
    return std::bit_cast<T>(static_cast<detail::Unsigned<sizeof(T)>>(number(sizeof(T))));
  }

  std::uint8_t u8() { return read<std::uint8_t>(); }
  std::uint16_t u16() { return read<std::uint16_t>(); }
  std::uint32_t u32() { return read<std::uint32_t>(); }
  std::uint64_t u48() { return number(6); }
  std::uint64_t u64() { return read<std::uint64_t>(); }

  /// An unsigned number of up to eight bytes.
  std::uint64_t number(std::size_t width) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : take(width)) value = value << 8 | byte;
    return value;
  }

  ByteView bytes(std::size_t count) { return take(count); }
  ByteView rest() { return take(remaining()); }
  void skip(std::size_t count) { take(count); }
};

/// Writes big-endian values into borrowed bytes. A write that does not fit changes nothing, and fails the writer.
class ByteWriter : public detail::Cursor<std::uint8_t> {
 public:
  explicit ByteWriter(MutableByteView data) : Cursor(data) {}

  template <WireScalar T>
  ByteWriter& write(T value) {
    return number(std::bit_cast<detail::Unsigned<sizeof(T)>>(value), sizeof(T));
  }

  ByteWriter& u8(std::uint8_t value) { return write(value); }
  ByteWriter& u16(std::uint16_t value) { return write(value); }
  ByteWriter& u32(std::uint32_t value) { return write(value); }
  ByteWriter& u48(std::uint64_t value) { return number(value, 6); }
  ByteWriter& u64(std::uint64_t value) { return write(value); }

  /// The low `width` bytes of `value`.
  ByteWriter& number(std::uint64_t value, std::size_t width) {
    const auto target = take(width);
    for (auto byte = target.rbegin(); byte != target.rend(); ++byte, value >>= 8) {
      *byte = static_cast<std::uint8_t>(value);
    }
    return *this;
  }

  ByteWriter& bytes(ByteView source) {
    const auto target = take(source.size());
    std::copy_n(source.begin(), target.size(), target.begin());
    return *this;
  }

  ByteWriter& zeros(std::size_t count) {
    std::ranges::fill(take(count), std::uint8_t{0});
    return *this;
  }

  /// Passes over `count` bytes and hands them out to be filled.
  MutableByteView reserve(std::size_t count) { return take(count); }

  /// Everything before the current position.
  ByteView written() const { return data_.first(position()); }
};

inline Bytes toBytes(ByteView view) { return {view.begin(), view.end()}; }

}  // namespace kelvane

#pragma once

#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kelvane/platform/bytes.h"

namespace kelvane {

/// The allocation behind an address. Its destructor gives the address back, on the thread that drops the last copy.
class MACAddressLease {
 public:
  MACAddressLease() = default;
  MACAddressLease(const MACAddressLease&) = delete;
  MACAddressLease& operator=(const MACAddressLease&) = delete;
  virtual ~MACAddressLease() = default;

  /// Shares ownership of a lease. Unlike `shared_ptr` it leaves an address without one a constant expression.
  class Holder {
   public:
    constexpr Holder() = default;
    explicit Holder(std::unique_ptr<MACAddressLease> lease) : lease_(lease.release()) {}
    constexpr Holder(const Holder& other) : lease_(other.lease_) {
      if (lease_) ++lease_->holders_;
    }
    constexpr Holder(Holder&& other) noexcept : lease_(std::exchange(other.lease_, nullptr)) {}
    constexpr Holder& operator=(Holder other) noexcept {
      std::swap(lease_, other.lease_);
      return *this;
    }
    constexpr ~Holder() {
      if (lease_) lease_->release();
    }

    constexpr MACAddressLease* get() const { return lease_; }

   private:
    MACAddressLease* lease_ = nullptr;
  };

 private:
  void release() noexcept;

  std::atomic<std::size_t> holders_ = 1;
};

/// A 48-bit IEEE 802 MAC address, as a value. To watch one change, hold it in an `Observed<AVBMACAddress>`.
///
///     constexpr auto kDiscovery = AVBMACAddress::fromInteger(0x91E0F0010000);
///
/// An address allocated through MAAP carries a lease that all its copies share, whatever their static type. The
/// allocation lasts until the last of them is destroyed or assigned to, and their setters do nothing.
class AVBMACAddress {
 public:
  static constexpr std::size_t kSize = 6;

  /// In transmission order.
  using Octets = std::array<std::uint8_t, kSize>;

  /// Six zero bytes.
  constexpr AVBMACAddress() = default;
  constexpr explicit AVBMACAddress(const Octets& bytes) : bytes_(bytes) {}
  constexpr explicit AVBMACAddress(std::span<const std::uint8_t, kSize> bytes) {
    std::copy_n(bytes.begin(), kSize, bytes_.begin());
  }

  /// From the low 48 bits, byte 0 being bits 47 to 40, as `ByteReader::u48` gives them.
  static constexpr AVBMACAddress fromInteger(std::uint64_t value) {
    Octets bytes{};
    for (std::size_t i = kSize; i-- > 0; value >>= 8) bytes[i] = static_cast<std::uint8_t>(value);
    return AVBMACAddress(bytes);
  }

  /// From six hexadecimal numbers separated by colons, each giving its low eight bits. White space and whatever
  /// follows the sixth number are ignored. Nothing for any other text.
  static std::optional<AVBMACAddress> fromString(std::string_view text);

  /// Six zero bytes. Despite its name this allocates nothing: see `AVBMAAPMACAddress`.
  static constexpr AVBMACAddress maapRandomAssign() { return {}; }

  constexpr const Octets& bytes() const { return bytes_; }

  /// Copies the bytes out.
  void getAddress(std::span<std::uint8_t, kSize> destination) const;

  /// The inverse of `fromInteger`.
  constexpr std::uint64_t toInteger() const {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes_) value = value << 8 | byte;
    return value;
  }

  Bytes dataRepresentation() const { return toBytes(bytes_); }
  /// Ignores anything but six bytes.
  void setDataRepresentation(ByteView data);

  /// Such as "91:e0:f0:00:fe:01".
  std::string stringRepresentation() const;
  /// Ignores a text that `fromString` refuses.
  void setStringRepresentation(std::string_view text);

  constexpr bool isMulticast() const { return (bytes_[0] & kGroupBit) != 0; }
  void setMulticast(bool multicast);

  /// The allocation that this address shares, or null. Borrowed from this copy.
  constexpr MACAddressLease* lease() const { return lease_.get(); }

  /// As `==`, except that an allocated address does not equal a plain one (though the plain one equals it).
  constexpr bool isEqual(const AVBMACAddress& other) const { return *this == other && (!lease() || other.lease()); }

  std::uint32_t hash() const;
  std::string description() const;

  // These look at the bytes alone.
  constexpr bool operator==(const AVBMACAddress& other) const { return bytes_ == other.bytes_; }
  constexpr std::strong_ordering operator<=>(const AVBMACAddress& other) const {
    return toInteger() <=> other.toInteger();
  }

 protected:
  /// An allocated address.
  AVBMACAddress(const Octets& bytes, std::unique_ptr<MACAddressLease> lease)
      : bytes_(bytes), lease_(std::move(lease)) {}

 private:
  static constexpr std::uint8_t kGroupBit = 0x01;

  Octets bytes_{};
  MACAddressLease::Holder lease_;
};

}  // namespace kelvane

template <>
struct std::hash<kelvane::AVBMACAddress> {
  std::size_t operator()(const kelvane::AVBMACAddress& address) const noexcept {
    return std::hash<std::uint64_t>()(address.toInteger());
  }
};

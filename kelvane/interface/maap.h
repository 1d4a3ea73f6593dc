#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "kelvane/interface/kernel_client.h"
#include "kelvane/interface/mac_address.h"

namespace kelvane {

class AVB1722MAAP;

/// Whatever a client wants to associate with an allocated address. The library sends it nothing.
class AVBMAAPMACAddressDelegate {
 public:
  virtual ~AVBMAAPMACAddressDelegate() = default;
};

/// A multicast address that MAAP has made unique on the network, for a stream's destination.
///
/// It cannot be changed. All its copies, plain `AVBMACAddress` ones included, share the allocation and the properties
/// below; the last of them gives the address back. Allocating blocks for about one and a half seconds, counted
/// afresh when another station contests the address, and gives nothing if the interface has no MAAP service or no
/// address can be had.
class AVBMAAPMACAddress : public AVBMACAddress {
 public:
  /// `suggestedMAC` if that is a free MAAP address, and otherwise a random one.
  static std::optional<AVBMAAPMACAddress> create(const std::optional<AVBMACAddress>& suggestedMAC,
                                                 const std::shared_ptr<AVBInterface>& interface);

  static std::optional<AVBMAAPMACAddress> randomMAAPMACAddressOnInterface(
      const std::shared_ptr<AVBInterface>& interface);
  static std::optional<AVBMAAPMACAddress> randomMAAPMACAddressWithSuggestedMAC(
      const std::optional<AVBMACAddress>& suggestedMAC, const std::shared_ptr<AVBInterface>& interface);
  /// A text that is no address suggests none.
  static std::optional<AVBMAAPMACAddress> randomMAAPMACAddressWithPreviousStringRepresentation(
      std::string_view text, const std::shared_ptr<AVBInterface>& interface);

  // Copied, never moved from, so that no object of this class is without its allocation.
  AVBMAAPMACAddress(const AVBMAAPMACAddress&) = default;
  AVBMAAPMACAddress& operator=(const AVBMAAPMACAddress&) = default;

  /// Not owned.
  std::shared_ptr<AVBInterface> interface() const;
  void setInterface(const std::shared_ptr<AVBInterface>& interface);

  /// Not owned.
  std::shared_ptr<AVBMAAPMACAddressDelegate> delegate() const;
  void setDelegate(std::weak_ptr<AVBMAAPMACAddressDelegate> delegate);

  /// The driver's handle of the allocation; 0 once the address has been given back.
  std::uint64_t multicastReference() const;
  void setMulticastReference(std::uint64_t reference);

 private:
  friend AVB1722MAAP;
  struct Lease;

  AVBMAAPMACAddress(const Octets& bytes, std::unique_ptr<Lease> lease);
  Lease& allocation() const;
};

/// The client of an interface's MAAP service (IEEE 1722 annex B). Addresses that it has allocated are defended for as
/// long as it lives. Every operation may be called from any thread.
class AVB1722MAAP final : public KernelClient {
 public:
  /// Null without an interface, or if its service cannot be opened.
  static std::shared_ptr<AVB1722MAAP> create(const std::shared_ptr<AVBInterface>& interface);
  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);

  AVB1722MAAP(Key key, const std::shared_ptr<AVBInterface>& interface) : KernelClient(key, interface) {}

  /// Blocks while the driver probes `suggestedMAC` or, if that is zero or taken, a random address.
  [[nodiscard]] Result<AVBMAAPMACAddress> allocateMulticastMAC(const AVBMACAddress& suggestedMAC = {});

  /// Gives an address back before its last copy does. Fails for one that this client does not hold.
  [[nodiscard]] Result<> deallocateMulticastMAC(const AVBMAAPMACAddress& address);

 private:
  Plist matchingDictionary() const override;
  bool didOpen() override;
  void serviceTerminated() override;
};

}  // namespace kelvane

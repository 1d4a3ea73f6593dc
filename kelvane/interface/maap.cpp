/*
 * Allocates multicast addresses through an interface's MAAP service and gives them back. The
 * static factories of the address class all end in `create()`, which gets the client from the
 * interface and has it call the driver; the returned address and reference are then bound together
 * in a lease that copies of the address share. The reference goes back to the driver at most once,
 * either through `deallocateMulticastMAC()` or when the lease is destroyed. The lease refers to
 * its client and interface weakly, so an address keeps neither alive.
 */
#include "kelvane/interface/maap.h"

#include <array>
#include <atomic>
#include <mutex>
#include <tuple>
#include <utility>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/abi/reservation.h"

namespace kelvane {

using abi::maap::Selector;

struct AVBMAAPMACAddress::Lease final : MACAddressLease {
  Lease(const std::shared_ptr<AVB1722MAAP>& client, std::uint64_t reference)
      : client(client), reference(reference), interface(client->interface()) {}
  ~Lease() override { std::ignore = release(); }

  // A reference means something only to the client that got it, and only once.
  KSReturn release() {
    // Holding the client until the call returns keeps its connection open. If the client has
    // already gone, no call is made and the result is `NotFound`.
    const auto owner = client.lock();
    // Taking and clearing the reference is one atomic step, so if an explicit deallocation and
    // another release meet, one gets the value and the other gets 0 and makes no call.
    const std::uint64_t held = reference.exchange(0);
    return owner && held != 0 ? owner->connection().call(Selector::Deallocate, {held}) : KSReturn::NotFound;
  }

  const std::weak_ptr<AVB1722MAAP> client;
  // Atomic because it is read and replaced without the mutex.
  std::atomic<std::uint64_t> reference;

  std::mutex mutex;  // Guards the rest.
  std::weak_ptr<AVBInterface> interface;
  std::weak_ptr<AVBMAAPMACAddressDelegate> delegate;
};

AVBMAAPMACAddress::AVBMAAPMACAddress(const Octets& bytes, std::unique_ptr<Lease> lease)
    : AVBMACAddress(bytes, std::move(lease)) {}

std::optional<AVBMAAPMACAddress> AVBMAAPMACAddress::create(const std::optional<AVBMACAddress>& suggestedMAC,
                                                           const std::shared_ptr<AVBInterface>& interface) {
  const auto client = interface ? interface->maap() : nullptr;
  if (!client) return std::nullopt;
  // Without a suggestion a default address is passed, the same value that `allocateMulticastMAC()`
  // takes when called with no argument.
  const auto address = client->allocateMulticastMAC(suggestedMAC.value_or(AVBMACAddress()));
  // The driver's error is dropped here; callers that need the reason must use the client directly.
  // The address is copied into the optional, so the lease still has a holder when the result goes
  // out of scope.
  return address ? std::optional(*address) : std::nullopt;
}

std::optional<AVBMAAPMACAddress> AVBMAAPMACAddress::randomMAAPMACAddressOnInterface(
    const std::shared_ptr<AVBInterface>& interface) {
  return create(std::nullopt, interface);
}

std::optional<AVBMAAPMACAddress> AVBMAAPMACAddress::randomMAAPMACAddressWithSuggestedMAC(
    const std::optional<AVBMACAddress>& suggestedMAC, const std::shared_ptr<AVBInterface>& interface) {
  return create(suggestedMAC, interface);
}

std::optional<AVBMAAPMACAddress> AVBMAAPMACAddress::randomMAAPMACAddressWithPreviousStringRepresentation(
    std::string_view text, const std::shared_ptr<AVBInterface>& interface) {
  return create(fromString(text), interface);
}

std::shared_ptr<AVBInterface> AVBMAAPMACAddress::interface() const {
  const std::lock_guard lock(allocation().mutex);
  return allocation().interface.lock();
}

void AVBMAAPMACAddress::setInterface(const std::shared_ptr<AVBInterface>& interface) {
  const std::lock_guard lock(allocation().mutex);
  allocation().interface = interface;
}

std::shared_ptr<AVBMAAPMACAddressDelegate> AVBMAAPMACAddress::delegate() const {
  const std::lock_guard lock(allocation().mutex);
  return allocation().delegate.lock();
}

void AVBMAAPMACAddress::setDelegate(std::weak_ptr<AVBMAAPMACAddressDelegate> delegate) {
  const std::lock_guard lock(allocation().mutex);
  allocation().delegate = std::move(delegate);
}

std::uint64_t AVBMAAPMACAddress::multicastReference() const { return allocation().reference; }

void AVBMAAPMACAddress::setMulticastReference(std::uint64_t reference) { allocation().reference = reference; }

// The cast holds because the only constructor that takes a lease requires this type, and copying
// shares it.
AVBMAAPMACAddress::Lease& AVBMAAPMACAddress::allocation() const { return static_cast<Lease&>(*lease()); }

std::shared_ptr<AVB1722MAAP> AVB1722MAAP::create(const std::shared_ptr<AVBInterface>& interface) {
  // The check must come before `make`, since the base constructor throws for a null interface.
  return interface ? make<AVB1722MAAP>(interface) : nullptr;
}

Plist AVB1722MAAP::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceServiceMatching(abi::maap::kServiceClass, name);
}

Result<AVBMAAPMACAddress> AVB1722MAAP::allocateMulticastMAC(const AVBMACAddress& suggestedMAC) {
  const auto self = sharedSelf(this);  // The connection stays open until the allocation has ended.
  std::array<std::uint64_t, 2> outputs{};
  if (auto result = call(Selector::Allocate, {suggestedMAC.toInteger()}, outputs); !result) {
    return std::unexpected(std::move(result.error()));
  }
  const auto [address, reference] = outputs;
  // Built from the address that the driver returned, which need not be the suggested one.
  return AVBMAAPMACAddress(AVBMACAddress::fromInteger(address).bytes(),
                           std::make_unique<AVBMAAPMACAddress::Lease>(self, reference));
}

Result<> AVB1722MAAP::deallocateMulticastMAC(const AVBMAAPMACAddress& address) {
  // A reference is meaningful only to the client that obtained it, so another client's address is
  // refused before its lease is touched. A second call for the same address passes this test but
  // finds the reference cleared and yields `NotFound`.
  if (address.allocation().client.lock().get() != this) return failure(KSReturn::BadArgument);
  return toResult(address.allocation().release());
}

Plist AVB1722MAAP::matchingDictionary() const { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }

bool AVB1722MAAP::didOpen() {
  // The events themselves are ignored, yet a failed registration makes start-up fail and no client
  // is handed out.
  return registerCallback(Selector::RegisterCallback, [](Scalars /*arguments*/) {});
}

void AVB1722MAAP::serviceTerminated() {
  if (const auto owner = interface()) owner->maapTerminated(sharedSelf(this));
}

}  // namespace kelvane

#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvane/interface/diagnostic_text.h"
#include "kelvane/interface/kernel_client.h"
#include "kelvane/platform/abi/reservation.h"
#include "kelvane/platform/list.h"

namespace kelvane {

/// The client of one of an interface's MRP services (IEEE 802.1Q): the base of `AVBMVRP`, `AVBMSRPTalker` and
/// `AVBMSRPListener`.
///
/// What it declares lasts until it is withdrawn or the object is released; declaring twice is declaring once. What
/// peers declare is reported on the callback queue. Every operation may be called from any thread.
class AVBMRP : public KernelClient {
 public:
  /// Has every attribute that peers have registered reported once more, as for a client that came late.
  bool sendPreregisteredAttributes();

  /// What this station and its peers declare, as dictionaries with the keys of `abi::mrp`. Nothing if unreadable.
  std::optional<Plist::Array> localAttributes() const;
  std::optional<Plist::Array> remoteAttributes() const;

  /// This class stands for no service.
  static std::string_view KSClassName() { return {}; }
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 protected:
  using KernelClient::KernelClient;
  using CallbackWords = abi::mrp::CallbackWords;

  /// How messages call the service.
  virtual const char* protocolName() const = 0;

  // The driver's events, on the callback queue. One with too few words must be ignored.
  virtual void didRegister(const CallbackWords& words) = 0;
  virtual void didDeregister(const CallbackWords& words) = 0;

  bool declare(std::initializer_list<std::uint64_t> inputs);
  bool withdraw(std::uint64_t id);

 private:
  bool didOpen() override;
  void callbackWithArgs(Scalars arguments);
};

/// An MRP client together with the objects that hear of its events.
template <class Client>
class MRPWithClients : public AVBMRP {
 public:
  /// Holds `client`, once, and reports to it after those added before it. Both wait for the callback queue.
  void addClient(std::shared_ptr<Client> client) {
    callbackQueue().sync([&] {
      if (client && std::ranges::count(clients_, client) == 0) clients_ = clients_.appending(std::move(client));
    });
  }

  void removeClient(const Client& client) {
    // The old list, and perhaps the client with it, dies off the queue.
    callbackQueue().sync([&] {
      auto others = clients_.toVector();
      std::erase_if(others, [&](const auto& held) { return held.get() == &client; });
      return std::exchange(clients_, std::move(others));
    });
  }

 protected:
  using AVBMRP::AVBMRP;

  /// On the callback queue. A snapshot, since a client may add or remove one while it is being called.
  ObjectList<Client> clients() const { return clients_; }

 private:
  ObjectList<Client> clients_;  // Guarded by the callback queue.
};

/// Adds the local and remote attributes of an MRP service to its diagnostic text, showing `rows` and the states of
/// each.
std::string describeMRPAttributes(DiagnosticText text, std::initializer_list<DiagnosticText::Row> rows);

}  // namespace kelvane

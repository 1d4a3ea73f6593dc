#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "kelvane/protocol/control_interface.h"

namespace kelvane {

/// A control service's clients by entity ID, each holding a routing ID. Changes take their turn on the callbacks
/// queue, so no client is called after its removal; any thread may look one up without waiting for that queue.
template <class Client>
class ClientTable {
 public:
  /// `service` owns this object.
  explicit ClientTable(AVB1722ControlInterface& service) : service_(service) {}

  bool add(std::uint64_t entityID, std::shared_ptr<Client> client) {
    return service_.callbackQueue().sync([&] {
      if (!client || contains(entityID) || !service_.addControlRoutingID(entityID)) return false;
      const std::lock_guard lock(mutex_);
      clients_.emplace(entityID, std::move(client));
      return true;
    });
  }

  void remove(std::uint64_t entityID) {
    typename Clients::node_type removed;  // Dies off the queue and outside the lock.
    service_.callbackQueue().sync([&] {
      if (!contains(entityID) || !service_.removeControlRoutingID(entityID)) return;
      const std::lock_guard lock(mutex_);
      removed = clients_.extract(entityID);
    });
  }

  /// For a service that has gone, and its routing IDs with it. On the callbacks queue.
  void clear() {
    Clients removed;  // Dies outside the lock.
    const std::lock_guard lock(mutex_);
    removed.swap(clients_);
  }

  bool contains(std::uint64_t entityID) const {
    const std::lock_guard lock(mutex_);
    return clients_.contains(entityID);
  }

  std::shared_ptr<Client> find(std::uint64_t entityID) const {
    const std::lock_guard lock(mutex_);
    const auto entry = clients_.find(entityID);
    return entry == clients_.end() ? nullptr : entry->second;
  }

 private:
  using Clients = std::map<std::uint64_t, std::shared_ptr<Client>>;

  AVB1722ControlInterface& service_;
  mutable std::mutex mutex_;  // Guards `clients_`.
  Clients clients_;
};

}  // namespace kelvane

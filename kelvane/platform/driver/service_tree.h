#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "kelvane/platform/driver/service.h"

namespace kelvane::driver {

/// What stands behind a `Notification`.
struct Watch {
  enum class Kind { Matched, Terminated, Interest };

  const Kind kind;
  const Queue queue;
  const Plist matching;                    ///< Not for interests.
  const std::shared_ptr<Service> subject;  ///< Only for interests.
  const std::function<void(const ServiceHandle&, ServiceMessage)> callback;

  std::atomic<bool> ended = false;
  std::atomic<bool> changeIsQueued = false;  ///< A slow client gets one message for a run of changes.

  // Guarded by the tree's mutex.
  bool armed = false;
  std::vector<std::weak_ptr<Service>> terminatedUnarmed;
};

/// The registry's contents. One mutex guards all links and properties, and notifications are queued under it, so that
/// every queue sees events in the order in which they happened. No callback, hook or destructor runs under it.
class ServiceTree {
 public:
  static ServiceTree& shared();

  ServiceTree();

  Service& root() const { return *root_; }

  std::vector<ServiceHandle> find(const Plist& matching) const;

  void addWatch(const std::shared_ptr<Watch>& watch);
  void removeWatch(const std::shared_ptr<Watch>& watch);
  std::vector<ServiceHandle> arm(Watch& watch);

 private:
  friend Service;
  using ServiceList = std::vector<std::shared_ptr<Service>>;

  // All of these want `mutex_` held.
  static bool matches(const Service& service, const Plist& matching);
  static bool hasProperties(const Service& service, const Plist& properties);
  std::vector<ServiceHandle> matchingServices(const Plist& matching) const;
  void add(const std::shared_ptr<Service>& service, Service& parent);
  ServiceList remove(const std::shared_ptr<Service>& service);
  void announceTermination(const std::shared_ptr<Service>& service, ServiceList& terminated);
  static void announceChange(const Service& service);

  const std::shared_ptr<Service> root_;
  mutable std::mutex mutex_;
  ServiceList published_;  // In the order of publication.
  std::vector<std::shared_ptr<Watch>> watches_;
};

}  // namespace kelvane::driver

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelvane/platform/driver/service.h"
#include "kelvane/platform/link/link.h"
#include "kelvane/platform/queue.h"

namespace kelvane::driver {

struct AdapterDescription {
  std::string name;
  MAC macAddress = 0;
  std::uint64_t linkSpeed = 0;  ///< Bits per second; 0 when unknown.
  bool wiFi = false;
  bool avCapable = true;
  bool avEnabled = false;
  std::string displayName;                     ///< Empty for none.
  std::optional<std::size_t> controlRingSize;  ///< Overrides the size of each AECP and ACMP ring.
};

/// One network interface as the driver's services see it.
///
/// Everything that the driver does for an interface happens on its one serial `queue`: services are attached and
/// stopped there, frames arrive there, and services put their timers and selectors there, so they need no locks.
/// That costs no change of thread: the thread that reads the socket enters the queue with `sync`, as callers do.
/// Nothing may block on this queue, and no client code runs on it.
class Adapter : public Managed {
  struct Subscriber;

 public:
  using FrameHandler = std::function<void(const Frame&)>;

  /// Ends a subscription when destroyed or assigned to. On the queue, no handler runs afterwards; a handler may end
  /// its own.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();

   private:
    friend Adapter;
    std::weak_ptr<Adapter> adapter_;
    std::shared_ptr<Subscriber> subscriber_;
  };

  Adapter(Key key, AdapterDescription description, std::shared_ptr<Link> link);
  static std::shared_ptr<Adapter> create(AdapterDescription description, std::shared_ptr<Link> link);

  const std::string& name() const { return description_.name; }
  MAC macAddress() const { return macAddress_; }
  std::uint64_t linkSpeed() const { return linkSpeed_; }
  std::optional<std::size_t> controlRingSize() const { return description_.controlRingSize; }
  const Queue& queue() const { return queue_; }

  // The interface's nodes in the registry, to publish services under.
  Service& controllerService() const { return *controller_; }
  Service& interfaceService() const { return *interface_; }
  Service& adapterService() const { return *adapter_; }

  /// Sends from this interface's address, padding short frames; from any thread, without allocating. The frames do
  /// not come back to this adapter, but other processes on the interface receive them, whatever their destination.
  /// `BadArgument` for a payload over `kMaxPayloadSize`, `NotOpen` while the link is closed.
  KSReturn send(const OutgoingFrame& frame) const { return send({&frame, 1}); }
  /// The same with one system call for many frames; stops at the first failure.
  KSReturn send(std::span<const OutgoingFrame> frames) const;

  /// Calls `handler` on the queue for each frame that passes `filter`, and stays in the filter's group meanwhile.
  /// Frames from a group address reach no handler.
  /// Frames arrive in batches; `afterBatch`, if given, follows each batch of which the handler got a frame.
  [[nodiscard]] Subscription subscribe(FrameFilter filter, FrameHandler handler, std::function<void()> afterBatch = {});

  // The rest is for the driver's housekeeping.

  /// As the interface was when it arrived.
  const AdapterDescription& description() const { return description_; }
  void update(MAC macAddress, std::uint64_t linkSpeed);

  bool isAVEnabled() const { return avEnabled_; }
  void setAVEnabled(bool enabled) { avEnabled_ = enabled; }
  KSReturn checkAccess() const { return link_->checkAccess(); }

  /// The link is open only while somebody has asked for this very interface. Both may be called repeatedly.
  KSReturn openLink();
  void closeLink();

 private:
  void receive(std::span<const Frame> frames);
  void unsubscribe(Subscriber& subscriber);
  void updateFilters();

  using Subscribers = std::vector<std::shared_ptr<Subscriber>>;

  const AdapterDescription description_;
  const std::shared_ptr<Link> link_;
  const Queue queue_;
  const std::shared_ptr<Service> controller_;
  const std::shared_ptr<Service> interface_;
  const std::shared_ptr<Service> adapter_;
  std::atomic<MAC> macAddress_ = 0;
  std::atomic<std::uint64_t> linkSpeed_ = 0;
  std::atomic<bool> avEnabled_;

  // Guarded by the queue. The list is replaced, never changed, since handlers may subscribe while it is walked.
  std::shared_ptr<const Subscribers> subscribers_ = std::make_shared<Subscribers>();
  bool linkOpen_ = false;
};

/// The base of the services that work on one interface.
class InterfaceService : public Service {
 public:
  InterfaceService(Key key, std::shared_ptr<Adapter> adapter, Classes classes, Plist properties = {})
      : Service(key, std::move(classes), std::move(properties)), adapter_(std::move(adapter)) {}

  Adapter& adapter() const { return *adapter_; }
  const Queue& queue() const { return adapter_->queue(); }

  /// Runs a selector's work on the queue, unless the service has been terminated meanwhile.
  KSReturn perform(std::invocable auto&& work) const {
    return queue().sync([&]() -> KSReturn { return isTerminated() ? KSReturn::ServiceGone : work(); });
  }

  KSReturn willOpen() override {
    return perform([this] { return adapter_->openLink(); });
  }

 private:
  const std::shared_ptr<Adapter> adapter_;
};

}  // namespace kelvane::driver

#pragma once

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "kelvane/platform/list.h"

namespace kelvane {

namespace detail {

class Observer {
 public:
  virtual ~Observer() = default;

  /// Asks the getter again and tells the handler if the answer differs from the last.
  virtual void check() = 0;

  std::atomic<bool> cancelled = false;
};

template <class Getter, class Handler>
class GetterObserver final : public Observer {
 public:
  GetterObserver(Getter getter, Handler handler)
      : getter_(std::move(getter)), handler_(std::move(handler)), last_(getter_()) {}

  void check() override {
    std::unique_lock lock(mutex_);
    auto value = getter_();
    if (value == last_) return;
    [[maybe_unused]] const auto previous = std::exchange(last_, value);  // Dies outside the lock.
    lock.unlock();
    if (!cancelled) handler_(std::as_const(value));
  }

 private:
  const Getter getter_;
  const Handler handler_;
  std::mutex mutex_;  // Guards `last_`.
  std::decay_t<std::invoke_result_t<Getter>> last_;
};

}  // namespace detail

/// Keeps an observer registered until it is destroyed or assigned to. It may outlive the observed object. A call
/// already under way on another thread is not waited for.
class [[nodiscard]] Observation {
 public:
  Observation() = default;
  explicit Observation(std::shared_ptr<detail::Observer> observer) : observer_(std::move(observer)) {}
  Observation(Observation&&) noexcept = default;
  Observation& operator=(Observation other) noexcept {
    observer_.swap(other.observer_);
    return *this;
  }
  ~Observation() {
    if (observer_) observer_->cancelled = true;
  }

 private:
  std::shared_ptr<detail::Observer> observer_;
};

/// The base of objects with properties. It makes each access whole, so that any thread may read while another
/// writes, and carries observation. Several accesses together are not atomic.
///
///     std::uint16_t jackType() const { return get(jackType_); }
///     void setJackType(std::uint16_t type) { set(jackType_, type); }
class Observable {
 public:
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  /// Calls `handler` with the answer of `getter` whenever a change to this object has changed that answer. It runs on
  /// the thread that made the change, with no lock held.
  ///
  /// The changes of one thread reach the handler in order. Those of two threads at once do not: their handlers may
  /// run at the same time and in either order, so the last call need not carry the current answer. Each call carries
  /// the answer of the moment the getter was asked, which may already be that of a later change, so an answer in
  /// between may never be delivered. A handler that needs the current answer asks the getter again.
  ///
  ///     auto observation = jack->observe(&AVB17221AEMJack::isCaptive, [](bool captive) { ... });
  template <std::derived_from<Observable> Self, class Value, class Handler>
  Observation observe(Value (Self::*getter)() const, Handler handler) const {
    return watch([&self = dynamic_cast<const Self&>(*this), getter] { return (self.*getter)(); }, std::move(handler));
  }

 protected:
  Observable() = default;
  virtual ~Observable() = default;

  template <class T>
  T get(const T& member) const {
    const std::lock_guard lock(mutex_);
    return member;
  }

  template <class T>
  void set(T& member, std::type_identity_t<T> value) {
    modify([&] { std::swap(member, value); });  // The old value dies outside the lock.
  }

  /// Sets one `BitField` of a packed member.
  template <class Field, class Word>
  void setBits(Word& member, typename Field::Value value) {
    modify([&] { member = Field::with(member, value); });
  }

  /// Runs `function`, which may touch members directly but call no accessor, as one access.
  template <class Function>
  auto inspect(Function function) const {
    const std::lock_guard lock(mutex_);
    return function();
  }

  /// Likewise, for a change; then tells the observers.
  template <class Function>
  void modify(Function function) {
    std::unique_lock lock(mutex_);
    function();
    if (!observers_.empty()) notify(std::move(lock));
  }

  /// Has the observers look again, after a change that did not go through `set` or `modify`.
  void didChange() const { notify(std::unique_lock(mutex_)); }

  template <class Getter, class Handler>
  Observation watch(Getter getter, Handler handler) const {
    return add(std::make_shared<detail::GetterObserver<Getter, Handler>>(std::move(getter), std::move(handler)));
  }

 private:
  Observation add(std::shared_ptr<detail::Observer> observer) const;
  void notify(std::unique_lock<std::mutex> lock) const;

  mutable std::mutex mutex_;  // Guards `observers_` and every member that goes through the accessors above.
  mutable List<std::weak_ptr<detail::Observer>> observers_;
};

/// Holds a value, such as a MAC address or a message, so that it can be shared and observed like an object.
template <class T>
class Observed final : private Observable {
 public:
  explicit Observed(T value = {}) : value_(std::move(value)) {}

  T value() const { return get(value_); }
  void setValue(T value) { set(value_, std::move(value)); }

  /// Applies `change(T&)` as one access.
  template <std::invocable<T&> Change>
  void update(Change change) {
    modify([&] { change(value_); });
  }

  /// As `Observable::observe`, with a getter of `T`.
  template <std::invocable<const T&> Getter, class Handler>
  Observation observe(Getter getter, Handler handler) const {
    return watch([this, getter] { return inspect([&] { return std::invoke(getter, value_); }); }, std::move(handler));
  }

 private:
  T value_;
};

}  // namespace kelvane

#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace kelvane {

/// The base of every object that is called back: interfaces, services, controllers, entities.
///
/// Such an object exists only inside a `shared_ptr` made by its class's `create`. It is fully built before `startUp`
/// arms its callbacks, and still whole when `shutDown` stops them, so no hook reaches half a subclass:
///
///     class Monitor : public AVBCentralManager {
///      public:
///       using AVBCentralManager::AVBCentralManager;   // or a constructor that passes the Key on
///       ...
///     };
///     auto monitor = AVBCentralManager::create<Monitor>();
class Managed : public std::enable_shared_from_this<Managed> {
 public:
  /// The first argument of every constructor. Only `create` can make one.
  class Key {
    friend Managed;
    Key() = default;
  };

  Managed(const Managed&) = delete;
  Managed& operator=(const Managed&) = delete;
  virtual ~Managed() = default;

 protected:
  explicit Managed(Key /*key*/) {}

  /// What each class's `create` calls: constructs a `T` and starts it up. Null if that fails.
  template <std::derived_from<Managed> T, class... Arguments>
  static std::shared_ptr<T> make(Arguments&&... arguments) {
    std::shared_ptr<T> object(new T(Key(), std::forward<Arguments>(arguments)...), &Managed::destroy);
    return static_cast<Managed&>(*object).startUp() ? object : nullptr;
  }

  /// Acquires what can fail and, last, arms the callbacks. An override calls its base's first.
  virtual bool startUp() { return true; }

  /// Runs before any destructor, on whichever thread dropped the last reference, and also after a failed `startUp`.
  /// Weak references have expired by then, so no `weakly` callback is running or can start. An override calls its
  /// base's last.
  virtual void shutDown() {}

  /// Wraps a callback so that it does nothing once this object has gone, and keeps the object alive while it runs.
  /// The callback may therefore capture `this`.
  template <class Function>
  auto weakly(Function function) const {
    return [weak = weak_from_this(),
            function = std::move(function)]<class... Arguments>(Arguments&&... arguments) mutable -> void {
      if (const auto self = weak.lock()) std::invoke(function, std::forward<Arguments>(arguments)...);
    };
  }

 private:
  static void destroy(Managed* object) {
    object->shutDown();
    delete object;
  }
};

/// A typed owning pointer to an object that lives in a `shared_ptr`; null while it is being built or torn down.
template <class T>
std::shared_ptr<T> sharedSelf(T* object) {
  auto owner = object->weak_from_this().lock();
  return owner ? std::shared_ptr<T>(std::move(owner), object) : nullptr;
}

template <class T>
std::weak_ptr<T> weakSelf(T* object) {
  return sharedSelf(object);
}

}  // namespace kelvane

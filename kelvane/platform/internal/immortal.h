#pragma once

#include <new>
#include <utility>

namespace kelvane {

/// Holds a function-local static that is never destroyed. Queues keep running while the process exits, so nothing
/// that they can reach may have a static destructor.
template <class T>
class Immortal {
 public:
  template <class... Arguments>
  explicit Immortal(Arguments&&... arguments) : object_(new(storage_) T(std::forward<Arguments>(arguments)...)) {}
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
  T* object_;
};

}  // namespace kelvane

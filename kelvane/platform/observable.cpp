#include "kelvane/platform/observable.h"

#include <vector>

namespace kelvane {

Observation Observable::add(std::shared_ptr<detail::Observer> observer) const {
  const std::lock_guard lock(mutex_);
  auto observers = observers_.toVector();
  std::erase_if(observers, [](const auto& other) { return other.expired(); });
  observers.push_back(observer);
  observers_ = std::move(observers);
  return Observation(std::move(observer));
}

void Observable::notify(std::unique_lock<std::mutex> lock) const {
  const auto observers = observers_;
  lock.unlock();
  for (const auto& weak : observers) {
    if (const auto observer = weak.lock()) observer->check();
  }
}

}  // namespace kelvane

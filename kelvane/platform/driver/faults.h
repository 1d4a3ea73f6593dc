#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "kelvane/platform/in_memory_network.h"

namespace kelvane::driver {

/// What a `DriverFaults` has asked for.
class Faults {
 public:
  static Faults& shared();

  void setInterceptor(DriverFaults::Interceptor interceptor);

  /// The result that is to replace a call, if any.
  std::optional<KSReturn> intercept(const ServiceHandle& service, std::uint32_t selector, Scalars inputs) const;

  std::atomic<bool> failMappings = false;
  std::atomic<DriverFaults::NubLoading> nubLoading = DriverFaults::NubLoading::Allowed;

 private:
  std::atomic<bool> intercepting_ = false;  // Spares ordinary calls the mutex.
  mutable std::mutex mutex_;                // Guards the interceptor.
  std::shared_ptr<const DriverFaults::Interceptor> interceptor_;
};

}  // namespace kelvane::driver

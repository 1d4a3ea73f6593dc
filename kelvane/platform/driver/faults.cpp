#include "kelvane/platform/driver/faults.h"

#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/driver/nub.h"
#include "kelvane/platform/driver/service_tree.h"
#include "kelvane/platform/internal/immortal.h"

namespace kelvane {
namespace driver {

Faults& Faults::shared() {
  static const Immortal<Faults> faults;
  return *faults;
}

void Faults::setInterceptor(DriverFaults::Interceptor interceptor) {
  std::shared_ptr<const DriverFaults::Interceptor> other;
  if (interceptor) other = std::make_shared<DriverFaults::Interceptor>(std::move(interceptor));
  const std::lock_guard lock(mutex_);
  interceptor_.swap(other);
  intercepting_ = interceptor_ != nullptr;
}

std::optional<KSReturn> Faults::intercept(const ServiceHandle& service, std::uint32_t selector, Scalars inputs) const {
  if (!intercepting_) return std::nullopt;
  std::unique_lock lock(mutex_);
  const auto interceptor = interceptor_;
  lock.unlock();
  return interceptor ? (*interceptor)(service, selector, inputs) : std::nullopt;
}

}  // namespace driver

using driver::Faults;

DriverFaults::~DriverFaults() {
  intercept({});
  failMappings(false);
  setNubLoading(NubLoading::Allowed);
  for (const ServiceHandle& service : published_) terminate(service);
  driver::loadResources();
  driver::loadNub();
}

void DriverFaults::intercept(Interceptor interceptor) { Faults::shared().setInterceptor(std::move(interceptor)); }

void DriverFaults::failMappings(bool fail) { Faults::shared().failMappings = fail; }

void DriverFaults::setNubLoading(NubLoading loading) { Faults::shared().nubLoading = loading; }

void DriverFaults::terminate(const ServiceHandle& service) {
  if (service) driver::Driver::shared().terminate(*service.service());
}

void DriverFaults::setProperty(const ServiceHandle& service, std::string_view key, Plist value) {
  if (service) service.service()->setProperty(key, std::move(value));
}

ServiceHandle DriverFaults::publish(std::vector<std::string_view> classes, Plist properties,
                                    const ServiceHandle& parent) {
  const auto service = driver::Service::create(std::move(classes), std::move(properties));
  service->publish(parent ? *parent.service() : driver::ServiceTree::shared().root());
  return published_.emplace_back(service);
}

}  // namespace kelvane

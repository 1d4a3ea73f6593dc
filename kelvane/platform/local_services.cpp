/*
 * Maps names to shared services for the whole process under one mutex, so that a caller can look
 * up whatever is published at that moment.
 */
#include "kelvane/platform/local_services.h"

#include <map>
#include <mutex>

#include "kelvane/platform/internal/immortal.h"

namespace kelvane {
namespace {

struct Directory {
  std::mutex mutex;  // Guards the services.
  std::map<std::string, std::shared_ptr<LocalService>, std::less<>> services;
};

Directory& directory() {
  static const Immortal<Directory> shared;
  return *shared;
}

}  // namespace

std::shared_ptr<LocalService> publishLocalService(std::string_view name, std::shared_ptr<LocalService> service) {
  const std::lock_guard lock(directory().mutex);
  // A new name yields null as the previous service. Publishing null leaves a null value, which
  // lookup returns just as for an unknown name.
  return std::exchange(directory().services[std::string(name)], std::move(service));
}

std::shared_ptr<LocalService> findLocalService(std::string_view name) {
  const std::lock_guard lock(directory().mutex);
  const auto entry = directory().services.find(name);
  return entry == directory().services.end() ? nullptr : entry->second;
}

}  // namespace kelvane

/*
 * Hands out surfaces under unique nonzero identifiers and finds living ones again through a
 * mutex-guarded directory, which each surface leaves in its destructor.
 */
#include "kelvane/platform/surface.h"

#include <mutex>
#include <unordered_map>

#include "kelvane/platform/internal/immortal.h"

namespace kelvane {
namespace {

struct Directory {
  std::mutex mutex;  // Guards the rest.
  // Weak, so that the directory does not keep surfaces alive.
  std::unordered_map<std::uint32_t, std::weak_ptr<Surface>> surfaces;
  std::uint32_t lastIdentifier = 0;
};

Directory& directory() {
  static const Immortal<Directory> instance;
  return *instance;
}

}  // namespace

std::shared_ptr<Surface> Surface::create(std::size_t size) {
  // Declared before the lock, so that if the insertion throws, the mutex is free again when the
  // destructor wants it.
  std::shared_ptr<Surface> surface(new Surface(size));
  auto& [mutex, surfaces, lastIdentifier] = directory();
  const std::lock_guard lock(mutex);
  // After 4294967295 the counter wraps to 0, which is skipped, as is any identifier still listed.
  do {
    surface->identifier_ = ++lastIdentifier;
  } while (surface->identifier_ == 0 || !surfaces.try_emplace(surface->identifier_, surface).second);
  return surface;
}

std::shared_ptr<Surface> Surface::withIdentifier(std::uint32_t identifier) {
  const std::lock_guard lock(directory().mutex);
  const auto found = directory().surfaces.find(identifier);
  // Null too for a surface whose last owner has gone but whose destructor has not yet removed the
  // entry.
  return found == directory().surfaces.end() ? nullptr : found->second.lock();
}

Surface::~Surface() {
  const std::lock_guard lock(directory().mutex);
  directory().surfaces.erase(identifier_);
}

}  // namespace kelvane

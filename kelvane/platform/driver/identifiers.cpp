#include "kelvane/platform/driver/identifiers.h"

#include <sys/un.h>

#include <algorithm>
#include <bit>
#include <cerrno>

#include "kelvane/platform/abi/internal/nub.h"
#include "kelvane/platform/eui64.h"
#include "kelvane/platform/internal/host.h"

namespace kelvane::driver {
namespace {

constexpr unsigned kIndexBits = 16;
constexpr std::uint64_t kBlockSize = 64;
constexpr std::uint64_t kBlockCount = (1U << kIndexBits) / kBlockSize;
constexpr std::uint64_t kAllUsed = ~std::uint64_t{0};

// Nothing if another process holds the name. Where sockets cannot be had, the name is taken on trust.
std::optional<FileDescriptor> claimName(std::string_view name) {
  auto socket = FileDescriptor::socket(AF_UNIX, SOCK_STREAM);
  sockaddr_un address{.sun_family = AF_UNIX};
  name.copy(address.sun_path + 1, sizeof address.sun_path - 1);
  if (socket && !socket.bind(address) && errno == EADDRINUSE) return std::nullopt;
  return socket;
}

}  // namespace

std::uint64_t hostIdentity() { return eui64FromMACAddress(host::macAddress()); }

std::uint64_t IdentifierPool::base() { return host::macAddress() << kIndexBits | abi::kDynamicIDBit; }

std::optional<std::uint64_t> IdentifierPool::allocate() {
  const std::lock_guard lock(mutex_);
  auto block = std::ranges::find_if(blocks_, [](const Block& other) { return other.used != kAllUsed; });
  if (block == blocks_.end()) {
    if (!claimBlock()) return std::nullopt;
    block = std::prev(blocks_.end());
  }
  const int index = std::countr_one(block->used);
  block->used |= std::uint64_t{1} << index;
  return block->first + index;
}

KSReturn IdentifierPool::release(std::uint64_t identifier) {
  const std::lock_guard lock(mutex_);
  const std::uint64_t bit = std::uint64_t{1} << identifier % kBlockSize;
  const auto block = std::ranges::find(blocks_, identifier - identifier % kBlockSize, &Block::first);
  if (block == blocks_.end() || (block->used & bit) == 0) return KSReturn::NotFound;
  block->used &= ~bit;
  return KSReturn::Success;
}

// The search starts from the process ID, so that a restarted program does not pass for the one that peers remember.
bool IdentifierPool::claimBlock() {
  for (std::uint64_t i = 0; i < kBlockCount; ++i) {
    const std::uint64_t first = base() + (host::processID() + i) % kBlockCount * kBlockSize;
    if (std::ranges::find(blocks_, first, &Block::first) != blocks_.end()) continue;
    if (auto claim = claimName(formatted("kelvane.%s.%016" PRIx64, purpose_.c_str(), first))) {
      blocks_.push_back({.first = first, .claim = std::move(*claim)});
      return true;
    }
  }
  return false;
}

}  // namespace kelvane::driver

#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kelvane/platform/error.h"
#include "kelvane/platform/internal/file_descriptor.h"

namespace kelvane::driver {

/// The host's MAC address as an EUI-64: its entity ID, and its clock identity while the domain runs free.
std::uint64_t hostIdentity();

/// Hands out dynamic identifiers: the host's MAC address with the dynamic bit, followed by a 16-bit index.
///
/// The address keeps hosts apart. The processes of one host share the indexes in blocks, each claimed by binding an
/// abstract socket name, which Linux frees however the process ends. Any thread may call.
class IdentifierPool {
 public:
  /// Pools of one `purpose` never give the same identifier.
  explicit IdentifierPool(std::string purpose) : purpose_(std::move(purpose)) {}

  static std::uint64_t base();

  std::optional<std::uint64_t> allocate();
  /// `NotFound` unless this pool has handed it out.
  KSReturn release(std::uint64_t identifier);

 private:
  struct Block {
    std::uint64_t first;
    FileDescriptor claim;
    std::uint64_t used = 0;  // One bit for each identifier.
  };

  bool claimBlock();

  const std::string purpose_;
  std::mutex mutex_;  // Guards the blocks.
  std::vector<Block> blocks_;
};

}  // namespace kelvane::driver

#pragma once

#include <functional>
#include <span>

#include "kelvane/platform/error.h"
#include "kelvane/platform/link/frame.h"
#include "kelvane/platform/queue.h"

namespace kelvane::driver {

/// Where one interface's frames go. `send` and `checkAccess` may be called from any thread; the rest are called on
/// the queue given to `open`.
class Link {
 public:
  using Receiver = std::function<void(std::span<const Frame>)>;

  /// The most frames that one `send` takes.
  static constexpr std::size_t kBatchSize = 32;

  virtual ~Link() = default;

  /// Whether `open` would be allowed; logs why not. Touches no interface.
  virtual KSReturn checkAccess() const { return KSReturn::Success; }

  /// Begins to hand `receiver`, on `queue`, the frames that others send to this interface or from it.
  virtual KSReturn open(const Queue& queue, Receiver receiver) = 0;
  virtual void close() = 0;

  /// Says which frames are wanted and which groups joined, in place of the last word. Others may still arrive.
  virtual void setFilters(std::span<const FrameFilter> filters) = 0;

  /// Sends whole frames in order, up to the first that fails.
  virtual KSReturn send(std::span<const ByteView> frames) = 0;
};

}  // namespace kelvane::driver

#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "kelvane/platform/abi/internal/nub.h"
#include "kelvane/platform/driver/adapter.h"

namespace kelvane::driver {

using Services = std::vector<std::shared_ptr<Service>>;

/// Something that clients have attached to an interface by a counted request.
struct Attachment {
  abi::NubSelector add;
  abi::NubSelector remove;
  std::string_view wantsKey;  ///< The interface's property that shows the request; may be empty.

  /// Creates and publishes the services, on the adapter's queue, and returns them. They are terminated together,
  /// there too and last first, when the last request is withdrawn.
  Services (*attach)(const std::shared_ptr<Adapter>& adapter);

  bool usesLink = true;

  /// Whether a request that fails is counted, and met when it can be. Not if its clients take a refusal as final.
  bool standsWhenRefused = true;
};

/// All that the nub can attach.
std::span<const Attachment> attachments();

}  // namespace kelvane::driver

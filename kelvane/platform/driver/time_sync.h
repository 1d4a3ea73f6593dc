#pragma once

namespace kelvane::driver {

/// Publishes the time-synchronisation service at the root of the tree. Called once, when the driver starts.
void publishTimeSync();

}  // namespace kelvane::driver

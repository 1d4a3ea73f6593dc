#pragma once

// The driver's services that belong to no interface.

namespace kelvane::driver {

/// Publishes the nub, unless it is there.
void loadNub();

/// Publishes the resources service, through which clients have the nub loaded, unless it is there.
void loadResources();

/// Enters the loader, their other way to do that, in the directory of local services, unless there is one.
void publishLoader();

}  // namespace kelvane::driver

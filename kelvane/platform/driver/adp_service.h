#pragma once

#include <memory>

#include "kelvane/platform/driver/attachments.h"

// The ADP service of an interface (IEEE 1722.1, 6.2). It advertises its clients' entities until they are removed or
// their connection closes, and follows the entities that others advertise. It asks all entities to advertise whenever
// a client connects.

namespace kelvane::driver {

Services attachADP(const std::shared_ptr<Adapter>& adapter);

}  // namespace kelvane::driver

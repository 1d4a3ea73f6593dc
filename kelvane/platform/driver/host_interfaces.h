#pragma once

namespace kelvane::driver {

class Driver;

/// Gives `driver` an adapter for each of the host's interfaces, now and as they come and go.
void followHostInterfaces(Driver& driver);

}  // namespace kelvane::driver

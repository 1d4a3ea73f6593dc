#pragma once

#include <memory>
#include <string>

#include "kelvane/platform/link/link.h"

namespace kelvane::driver {

/// A link over a packet socket on a Linux interface. It has a socket and a thread only while it is open, which needs
/// CAP_NET_RAW. Sending never blocks: it gives `NoResources` when the interface has no room.
std::shared_ptr<Link> makePacketLink(int interfaceIndex, std::string interfaceName);

}  // namespace kelvane::driver

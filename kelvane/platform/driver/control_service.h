#pragma once

#include <memory>

#include "kelvane/platform/driver/attachments.h"

// The AECP and ACMP services of an interface. Each connection has its own rings and its own routing IDs, and receives:
//
// - an AECP command if it routes the target's ID, a response if it routes the controller's;
// - an ACMP message if it routes the talker's or the listener's ID;
// - everything, in monitor mode.
//
// That holds whatever the destination address, and also for what is sent on this very interface. A frame sent without
// a destination address reaches those clients only, and not the link. A frame for which the receive ring has no room
// is dropped, so a slow client's backlog is bounded.

namespace kelvane::driver {

Services attachAECP(const std::shared_ptr<Adapter>& adapter);
Services attachACMP(const std::shared_ptr<Adapter>& adapter);

}  // namespace kelvane::driver

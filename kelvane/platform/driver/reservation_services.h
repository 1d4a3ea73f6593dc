#pragma once

#include <memory>

#include "kelvane/platform/driver/attachments.h"

// What the nub attaches for streams; see `Attachment::attach`.

namespace kelvane::driver {

Services attachMAAP(const std::shared_ptr<Adapter>& adapter);
Services attachMVRP(const std::shared_ptr<Adapter>& adapter);
/// The domain, talker and listener services.
Services attachMSRP(const std::shared_ptr<Adapter>& adapter);
/// The stream manager, and the services that its output streams hang from.
Services attachStreamManager(const std::shared_ptr<Adapter>& adapter);

}  // namespace kelvane::driver

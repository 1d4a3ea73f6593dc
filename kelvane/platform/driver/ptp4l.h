#pragma once

#include <optional>
#include <string>

#include "kelvane/platform/time_sync.h"

namespace kelvane::driver {

/// Asks the ptp4l behind a management socket for its state, with IEEE 1588 management messages for gPTP's domain 0.
/// Nothing at once if there is no such socket, and after a fraction of a second if the answers do not come.
///
/// ptp4l names a link partner only for the port that it takes its time from, and of the path only its ends and that
/// partner.
std::optional<GPTPState> queryPtp4l(const std::string& socketPath);

}  // namespace kelvane::driver

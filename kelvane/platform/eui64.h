#pragma once

#include <cstdint>

namespace kelvane {

/// The identifier that stands for no entity and no controller.
inline constexpr std::uint64_t AVBNullEUI64 = ~std::uint64_t{0};

}  // namespace kelvane

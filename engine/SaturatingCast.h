#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace engine {

// A stored or remote number as an integer, truncated toward zero. Values past
// the type's range give its nearest bound and NaN gives 0, where a plain cast
// would be undefined.
template <std::integral Int>
Int SaturatingCast(double value) {
    if (std::isnan(value)) return 0;
    // The bounds as doubles: the lower one is exact, and max + 1 is a power of
    // two, so every double below it truncates to a value that fits.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::lowest());
    constexpr double pastMax = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (value <= lowest) return std::numeric_limits<Int>::lowest();
    if (value >= pastMax) return std::numeric_limits<Int>::max();
    return static_cast<Int>(std::trunc(value));
}

}  // namespace engine

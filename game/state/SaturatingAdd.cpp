/*
 * Adds two ints in 64 bits, where no pair of them can overflow, then clamps the sum to the int
 * range.
 */
#include "game/state/SaturatingAdd.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

int SaturatingAdd(int value, int amount, std::string_view what, spdlog::logger* log) {
    constexpr std::int64_t kLowest = std::numeric_limits<int>::lowest();
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    const std::int64_t sum = std::int64_t{value} + amount;
    const auto held = static_cast<int>(std::clamp(sum, kLowest, kMost));
    // True only when the clamp moved the sum: 2147483647 + 1 is held at 2147483647. A null log
    // skips just the message.
    if (held != sum && log)
        log->warn("{} {} + {} passes the integer range; it is held at {}", what, value, amount,
                  held);
    return held;
}

}  // namespace game

/*
 * Tests whether a JSON value is an integer within given bounds, comparing signed and unsigned
 * storage separately.
 */
#include "platform/JsonNumbers.h"

#include <limits>

namespace platform {

bool IsWholeIn(const nlohmann::json& value, std::int64_t low, std::int64_t high) {
    // Compared as unsigned, because 18446744073709551615 read as a signed number would be -1 and
    // pass for -5 to 5. The sign tests on both bounds come before their casts for the same reason.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return high >= 0 && number <= static_cast<std::uint64_t>(high) &&
               (low < 0 || number >= static_cast<std::uint64_t>(low));
    }
    if (!value.is_number_integer()) return false;
    const auto number = value.get<std::int64_t>();
    return number >= low && number <= high;
}

bool IsInt32(const nlohmann::json& value) {
    return IsWholeIn(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

}  // namespace platform

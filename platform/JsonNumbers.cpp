/*
 * Tells whether a JSON number fits an int; fractional types fail, even 3.0.
 */
#include "platform/JsonNumbers.h"

#include <cstdint>
#include <limits>

namespace platform {

bool IsInt32(const nlohmann::json& value) {
    // Unsigned values go first: 18446744073709551615 read as int64 would become -1 and pass.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    }
    if (!value.is_number_integer()) return false;
    auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

}  // namespace platform

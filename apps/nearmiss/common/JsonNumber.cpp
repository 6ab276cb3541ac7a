#include "apps/nearmiss/common/JsonNumber.h"

#include "engine/SaturatingCast.h"
#include "platform/Culture.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace cli {

nlohmann::json JsonNumber(float value) {
    if (!std::isfinite(value)) return nullptr;
    // Below 2^53 a whole float is written exactly as an integer.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15f)
        return engine::SaturatingCast<std::int64_t>(value);
    return std::stod(platform::Culture::Invariant().ToText(value));
}

}  // namespace cli

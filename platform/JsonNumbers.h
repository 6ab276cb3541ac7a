#pragma once

#include <nlohmann/json.hpp>

namespace platform {

// Whether a JSON value is a whole number that fits a 32-bit integer.
bool IsInt32(const nlohmann::json& value);

}  // namespace platform

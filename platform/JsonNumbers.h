#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

namespace platform {

// Whether a JSON value is a whole number from `low` to `high`; a float never
// is, even one with nothing after the point.
bool IsWholeIn(const nlohmann::json& value, std::int64_t low, std::int64_t high);

// Whether a JSON value is a whole number that fits a 32-bit integer.
bool IsInt32(const nlohmann::json& value);

}  // namespace platform

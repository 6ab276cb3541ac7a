#pragma once

#include <string_view>

namespace engine {

// The engine's version, the project's.
inline constexpr std::string_view kEngineVersion = NEARMISS_ENGINE_VERSION;

}  // namespace engine

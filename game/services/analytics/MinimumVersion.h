#pragma once

#include <string_view>

namespace VelmoraSDK {

// Whether `appVersion` is below `minimum`: both without "_internal", compared
// piece by piece at the dots as integers, a missing or unreadable piece 0. An
// empty text is equal to any version.
bool NeedsUpdate(std::string_view appVersion, std::string_view minimum);

}  // namespace VelmoraSDK

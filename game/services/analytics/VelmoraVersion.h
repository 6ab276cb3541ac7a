#pragma once

#include <string_view>

namespace VelmoraSDK {

// The analytics SDK's version, reported in every record header.
struct VelmoraVersion {
    static constexpr std::string_view SDK_VERSION = "v1.12.1";
};

}  // namespace VelmoraSDK

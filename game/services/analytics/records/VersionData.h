#pragma once

#include <spdlog/logger.h>

#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace VelmoraSDK {

// The ad mediation SDK this game links, whose version holder is looked up by this name.
inline constexpr std::string_view kMediationSdkName = "IronSource";

// The versions of what this build is made of, sent once per start.
struct VersionData {
    std::string appVersion;
    std::string sdkVersion;
    std::string osVersion;
    std::string adsSdkVersion;
    std::string mediationVersion;
    std::string engineVersion;
    std::string mediationName;

    // The mediation name and version are "" when the host links no such SDK.
    static VersionData Collect(engine::Engine& world);
    std::string ToJson(spdlog::logger& log) const;
};

}  // namespace VelmoraSDK

#pragma once

#include <spdlog/logger.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace VelmoraSDK {

// The ad mediation SDK this game links, whose version holder is looked up by this name.
inline constexpr std::string_view kMediationSdkName = "IronSource";
// The ad facade's version holder, by its full name.
inline constexpr std::string_view kAdSdkName = "QuillonGames.Advertisements.Version";

// The version text registered under the name among the SDKs the world
// links; none when nobody registered one.
std::optional<std::string> LinkedVersion(engine::Engine& world, std::string_view name);

// The versions of what this build is made of, sent once per start.
struct VersionData {
    std::string appVersion;
    std::string sdkVersion;
    std::string osVersion;
    std::string adsSdkVersion;
    std::string mediationVersion;
    std::string engineVersion;
    std::string mediationName;

    // The mediation name and version are "" when the host links no such
    // SDK, the ad facade's version when nobody registered it.
    static VersionData Collect(engine::Engine& world);
    std::string ToJson(spdlog::logger& log) const;
};

}  // namespace VelmoraSDK

#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <string>

namespace game {

// Values fixed when the application is built (content/settings.json).
struct BuildSettings {
    std::string pushAppId;
    // The analytics service's base address; endpoint paths are appended to it.
    std::string analyticsBaseUrl;
    // How posts to the analytics service are sent; each may be left out.
    double analyticsConnectTimeoutSeconds = 3.0;
    // From the start of a post to the last byte of its answer.
    double analyticsTotalTimeoutSeconds = 10.0;
    int analyticsTransfersAtOnce = 4;
    // The publisher's terms and privacy pages, the analytics internal
    // settings' defaults; each may be left out.
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    // Attribution tokens of the level milestones (six lowercase letters or
    // digits each); one left out sends nothing.
    std::string lvl10;
    std::string lvl20;
    std::string lvl30;
    std::string lvl40;
    std::string lvl50;
    // The ad network's application key; left out, the ad facade logs it and
    // never starts the network.
    std::string adAppKey;

    // Missing or malformed texts are logged and stay empty; a number that is
    // left out keeps its default, one that is out of range is logged and does.
    static BuildSettings Load(const std::filesystem::path& file, spdlog::logger& log);
};

}  // namespace game

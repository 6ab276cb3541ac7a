/*
 * Fills the push settings from a named JSON resource and tests the shape of an application id.
 * Load reads the members one by one through ReadMember, so a member of the wrong type loses only
 * its own value and the rest still load. Load does not look at the shape of the ids; IsPushAppId
 * is the separate test for that.
 */
#include "game/services/push/OneSignalSettings.h"

#include "engine/Engine.h"
#include "engine/Quote.h"
#include "engine/resources/Resources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <type_traits>

namespace StudioQuillon {

namespace {

template <class T>
void ReadMember(const nlohmann::json& resource, std::string_view resourceName, const char* member,
                T& out, spdlog::logger& log) {
    auto found = resource.find(member);
    // An absent or null member keeps its default silently; only a present value of another type is
    // logged.
    if (found == resource.end() || found->is_null()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (found->is_boolean()) return void(out = found->get<bool>());
    } else {
        if (found->is_string()) return void(out = found->get<std::string>());
    }
    log.error("settings resource {}: {} is not a {}; it keeps its default",
              engine::Quote(resourceName), engine::Quote(member),
              std::is_same_v<T, bool> ? "boolean" : "text");
}

}  // namespace

std::optional<OneSignalSettings> OneSignalSettings::Load(engine::Engine& world,
                                                         std::string_view name,
                                                         spdlog::logger& log) {
    std::optional<nlohmann::json> resource = engine::Resources::Of(world).LoadSettings(name);
    if (!resource) return std::nullopt;
    OneSignalSettings settings;
    ReadMember(*resource, name, "isChina", settings.isChina, log);
    ReadMember(*resource, name, "globalId", settings.globalId, log);
    ReadMember(*resource, name, "chinaId", settings.chinaId, log);
    return settings;
}

bool IsPushAppId(std::string_view text) {
    // Each index counts the hyphens before it: 8, then 8+1+4 = 13, 18 and 23, which leaves 12
    // digits up to 36.
    constexpr std::array<std::size_t, 4> kHyphens = {8, 13, 18, 23};
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = std::find(kHyphens.begin(), kHyphens.end(), i) != kHyphens.end();
        // The cast matters because isxdigit is undefined for a negative char. Upper and lower case
        // digits both pass.
        if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

}  // namespace StudioQuillon

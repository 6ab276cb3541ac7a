#include "game/services/analytics/VelmoraSettings.h"

#include "engine/Engine.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"
#include "engine/resources/Resources.h"
#include "platform/SecretStore.h"

namespace VelmoraSDK {

namespace {

constexpr std::string_view kResourceName = "VelmoraSettings";

std::string TextMember(const nlohmann::json& resource, const char* name, spdlog::logger& log) {
    auto found = resource.find(name);
    if (found == resource.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    // The message names the member but leaves out its value, which may be the secret itself.
    log.error("settings resource \"VelmoraSettings\": {} is not a text; it is taken as empty",
              engine::Quote(name));
    return {};
}

}  // namespace

std::optional<VelmoraSettings> VelmoraSettings::Load(engine::Engine& world, spdlog::logger& log) {
    std::optional<nlohmann::json> resource =
        engine::Resources::Of(world).LoadSettings(kResourceName);
    if (!resource) return std::nullopt;
    VelmoraSettings settings;
    settings.GameID = TextMember(*resource, "GameID", log);
    settings.GameSecret = TextMember(*resource, "GameSecret", log);
    const std::string secretName = TextMember(*resource, "GameSecretFile", log);
    // A secret written in the resource wins: the store is not asked then, even when a secret name
    // is given too.
    if (settings.GameSecret.empty() && !secretName.empty()) {
        if (auto* secrets = world.Services().Find<platform::SecretStore>()) {
            settings.GameSecret = secrets->Secret(secretName).value_or(std::string());
        } else {
            log.error("the game secret {} cannot be read: this host keeps no secrets",
                      engine::Quote(secretName));
        }
    }
    return settings;
}

}  // namespace VelmoraSDK

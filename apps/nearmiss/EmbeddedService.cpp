/*
 * Starts an analytics service over a database in the data folder and points the world's analytics
 * at it. Start goes in order of need: identity, store, service, then the address.
 */
#include "apps/nearmiss/EmbeddedService.h"

#include "engine/Engine.h"
#include "game/services/VelmoraSettings.h"
#include "game/state/BuildSettings.h"

namespace cli {

std::unique_ptr<EmbeddedService> EmbeddedService::Start(engine::Engine& world,
                                                        const std::filesystem::path& dataFolder,
                                                        std::string openAnswer,
                                                        std::string& error) {
    auto identity = VelmoraSDK::VelmoraSettings::Load(world, *world.Log("Velmora"));
    if (!identity || identity->GameID.empty() || identity->GameSecret.empty()) {
        error = "the game has no analytics identity (no data folder for its key?)";
        return nullptr;
    }
    std::unique_ptr<EmbeddedService> embedded(new EmbeddedService);
    embedded->store_ = server::AnalyticsStore::Open(dataFolder / "analytics.db", error);
    if (!embedded->store_) return nullptr;
    server::ServiceSettings settings;
    settings.secrets.emplace(identity->GameID, identity->GameSecret);
    settings.openAnswer = std::move(openAnswer);
    // The service is given the store itself. Members are destroyed in reverse order of
    // declaration, so the service goes before its store.
    embedded->service_ =
        std::make_unique<server::AnalyticsService>(*embedded->store_, std::move(settings));
    if (!embedded->service_->Start(error)) return nullptr;
    // The address needs the service's port, so it is written after a successful start; a failure
    // leaves the settings alone.
    world.Services().Get<game::BuildSettings>().analyticsBaseUrl = embedded->Url();
    return embedded;
}

std::string EmbeddedService::Url() const {
    return "http://127.0.0.1:" + std::to_string(service_->Port());
}

}  // namespace cli

/*
 * Runs the analytics service inside the process, over a database file. The overload that takes a
 * world finds the database path and the game's identity, hands them to the other overload, and
 * then points the world's settings at the result. The other opens the store, builds the service on
 * it and returns the object only once the service has started. Failures return null with the
 * reason in error.
 */
#include "apps/nearmiss/common/EmbeddedService.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ServiceRegistry.h"
#include "game/services/analytics/VelmoraSettings.h"
#include "game/state/BuildSettings.h"
#include "platform/DataFolder.h"

namespace cli {

std::unique_ptr<EmbeddedService> EmbeddedService::Start(engine::Engine& world,
                                                        std::string openAnswer, std::string& error,
                                                        std::string iapAnswer) {
    const auto* folder = world.Services().Find<platform::DataFolder>();
    // A world without a data folder and a folder that gives no writable file both end as an empty
    // optional, and so share one message.
    const std::optional<std::filesystem::path> database =
        folder ? folder->WritableFile(kDatabaseFile) : std::nullopt;
    if (!database) {
        error = "the data folder cannot be written (in use by another run, or read-only)";
        return nullptr;
    }
    auto identity = VelmoraSDK::VelmoraSettings::Load(world, *world.Log("Velmora"));
    // An identity that loads but lacks its ID or secret is refused as well, since the service
    // would be set up with an empty entry.
    if (!identity || identity->GameID.empty() || identity->GameSecret.empty()) {
        error = "the game has no analytics identity (its key file cannot be read or made)";
        return nullptr;
    }
    auto embedded = Start(*database, identity->GameID, identity->GameSecret, std::move(openAnswer),
                          error, world.Log("Velmora").get(), std::move(iapAnswer));
    // The address is replaced only after a successful start, so a failure leaves the world's
    // setting as it was.
    if (embedded) world.Services().Get<game::BuildSettings>().analyticsBaseUrl = embedded->Url();
    return embedded;
}

std::unique_ptr<EmbeddedService> EmbeddedService::Start(
    const std::filesystem::path& database, const std::string& gameId, const std::string& secret,
    std::string openAnswer, std::string& error, spdlog::logger* log, std::string iapAnswer) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<EmbeddedService> embedded(new EmbeddedService);
    embedded->store_ = server::AnalyticsStore::Open(database, error, log);
    if (!embedded->store_) {
        error = "its database cannot be opened: " + error;
        return nullptr;
    }
    server::ServiceSettings settings;
    settings.secrets.emplace(gameId, secret);
    settings.openAnswer = std::move(openAnswer);
    // An empty answer leaves the default in ServiceSettings instead of overwriting it.
    if (!iapAnswer.empty()) settings.iapAnswer = std::move(iapAnswer);
    // The service is built on the store, so store_ is declared before service_ and is destroyed
    // after it. Keep that order.
    embedded->service_ =
        std::make_unique<server::AnalyticsService>(*embedded->store_, std::move(settings));
    if (!embedded->service_->Start(error)) return nullptr;
    return embedded;
}

std::string EmbeddedService::Url() const {
    return "http://127.0.0.1:" + std::to_string(service_->Port());
}

}  // namespace cli

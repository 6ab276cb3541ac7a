/*
 * Chooses where the world's analytics go, in a fixed order: the address given, then the service
 * inside the program, then a local port that does not answer. The result owns whatever was
 * started, so the caller must keep it for as long as the world may send. When the inner service
 * fails to start, the run takes the same path as an offline one.
 */
#include "apps/nearmiss/play/AnalyticsTarget.h"

#include "apps/nearmiss/play/PlayCommand.h"
#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"
#include "game/state/BuildSettings.h"
#include "platform/AnalyticsOutbox.h"

namespace cli {

AnalyticsTarget StartAnalytics(engine::Engine& world, const PlayOptions& options,
                               const std::optional<std::string>& address, std::string openAnswer,
                               std::ostream& err) {
    AnalyticsTarget target;
    std::string error;
    // A reference into the world's own settings, so assigning to it below redirects the world
    // itself.
    auto& baseUrl = world.Services().Get<game::BuildSettings>().analyticsBaseUrl;
    if (address) {
        baseUrl = *address;
        target.answerable = true;
        return target;
    }
    if (!options.offline) {
        target.embedded = EmbeddedService::Start(
            world, std::move(openAnswer), error,
            options.iapBanned
                ? R"({"is_banned":true,"message":"Purchases are barred for this player.","link":""})"
                : "");
        // On failure this stays false and control falls through to the silent listener, as if the
        // run had been started offline.
        target.answerable = target.embedded != nullptr;
        if (target.embedded) return target;
        // Whatever listens at the build's own address must not get them.
        err << "nearmiss: the analytics service cannot start (" << error << "); running offline, "
            << (world.Services().Find<platform::AnalyticsOutbox>()
                    ? "records wait in the outbox"
                    : "records are kept in memory for this run only and lost at its end")
            << "\n";
    }
    target.silent = SilentListener::Open(error);
    // Without it, a closed loopback port is as far as the requests go.
    baseUrl = target.silent ? target.silent->Url() : "http://127.0.0.1:0";
    // The start failure was printed before Open could overwrite the shared error text, so both
    // reasons can appear, each on its own line.
    if (!target.silent) err << "nearmiss: no silent listener (" << error << ")\n";
    return target;
}

}  // namespace cli

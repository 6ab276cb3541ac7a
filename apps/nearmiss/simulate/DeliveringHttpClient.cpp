/*
 * Splits a simulated player's traffic by endpoint: the two requests whose answers steer the game
 * go to the local client, the rest to curl, with counters kept for the latter only.
 */
#include "apps/nearmiss/simulate/DeliveringHttpClient.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "game/services/analytics/Endpoints.h"

#include <utility>

namespace cli {

// The quit hook holds its own shared_ptr, so the curl client is still there to shut down even if
// this object has gone.
DeliveringHttpClient::DeliveringHttpClient(engine::Engine& world, std::string openAnswer,
                                           const platform::CurlHttpClientOptions& options)
    : local_(world.MainThread(), std::move(openAnswer)),
      remote_(std::make_shared<platform::CurlHttpClient>(world.MainThread(), world.Log("platform"),
                                                         options)) {
    // Before the host's store hooks, as the host's own client: the failures
    // its shutdown reports come first.
    world.quitting.Connect([remote = remote_] { remote->Shutdown(); });
}

void DeliveringHttpClient::Post(platform::HttpRequest request, platform::HttpCallback done) {
    const std::string_view endpoint = VelmoraSDK::Endpoints::EndpointOf(request.url);
    if (endpoint == VelmoraSDK::Endpoints::kOpen || endpoint == VelmoraSDK::Endpoints::kIapStatus) {
        local_.Post(std::move(request), std::move(done));
        return;
    }
    ++inFlight_;
    // The counters change before `done` runs, so a callback that asks InFlight() no longer finds
    // its own request counted. A failed answer lowers the count without raising Accepted().
    remote_->Post(std::move(request),
                  [this, done = std::move(done)](const platform::HttpResponse& response) {
                      --inFlight_;
                      if (response.Succeeded()) ++accepted_;
                      done(response);
                  });
}

void DeliveringHttpClient::Stop() { remote_->Stop(); }

}  // namespace cli

#pragma once

#include "apps/nearmiss/simulate/AnsweringHttpClient.h"
#include "engine/ThreadedService.h"
#include "platform/HttpClient.h"
#include "platform/desktop/CurlHttpClient.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace cli {

// The HTTP client of a simulated player whose records are delivered. The
// open request and the purchase check are answered in the process, as
// AnsweringHttpClient answers them, so the game plays as it would without
// delivery; every record goes through libcurl to the service, on a thread
// of the client's own that the world shuts down when it quits and stops
// when it dies.
class DeliveringHttpClient : public platform::HttpClient, public engine::ThreadedService {
public:
    DeliveringHttpClient(engine::Engine& world, std::string openAnswer,
                         const platform::CurlHttpClientOptions& options);

    void Post(platform::HttpRequest request, platform::HttpCallback done) override;
    void Stop() override;

    // Records sent whose answer has not come back.
    int InFlight() const { return inFlight_; }
    // Records the service answered with success.
    std::int64_t Accepted() const { return accepted_; }

private:
    AnsweringHttpClient local_;
    std::shared_ptr<platform::CurlHttpClient> remote_;
    int inFlight_ = 0;
    std::int64_t accepted_ = 0;
};

}  // namespace cli

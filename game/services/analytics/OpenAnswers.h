#pragma once

#include "game/services/analytics/records/OpenResponse.h"
#include "platform/HttpClient.h"

#include <spdlog/logger.h>

#include <optional>
#include <string>

namespace VelmoraSDK {

// What the start-up makes of the service's answers to its open request: the
// service's own answer on 200, the cached one on 204 ("no change"), nothing
// else; and once the start-up has stopped waiting, an answer only goes to
// the cache for the next start. Knows no world.
class OpenAnswers {
public:
    struct Outcome {
        // The answer to use from now on.
        std::optional<OpenResponse> use;
        // The service said the cached answer is current.
        bool fromCache = false;
        // Came after the wait: the text the next start begins from.
        std::optional<std::string> forNextStart;
    };

    // The cached answer's text, "" for none, as the request went out with its hash.
    void SetCached(std::string text) { cached_ = std::move(text); }
    const std::string& Cached() const { return cached_; }
    void EndWait() { waitOver_ = true; }
    bool WaitOver() const { return waitOver_; }

    // `base` gives what an answer leaves out (the settings in use).
    Outcome Answered(const platform::HttpResponse& response, const OpenResponse& base,
                     spdlog::logger& log) const;

private:
    std::string cached_;
    bool waitOver_ = false;
};

}  // namespace VelmoraSDK

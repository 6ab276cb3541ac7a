/*
 * Sorts a reply to the open request into an Outcome: a parsed answer goes either into immediate
 * use or, after the wait, out as text. Nothing is stored here, so the caller has to act on the
 * result.
 */
#include "game/services/analytics/OpenAnswers.h"

#include "engine/Quote.h"

namespace VelmoraSDK {

OpenAnswers::Outcome OpenAnswers::Answered(const platform::HttpResponse& response,
                                           const OpenResponse& base, spdlog::logger& log) const {
    log.info("Status Code: {}", response.status);
    log.info("Body: {}", engine::EscapeControl(response.body));
    Outcome outcome;
    std::optional<OpenResponse> answer;
    std::string error;
    if (!response.Answered()) {
        log.info("Request Error");
    } else if (response.status == 200) {
        answer = OpenResponse::Parse(response.body, base, log, error);
        // An unreadable 200 body gives an empty outcome; the cached text is not tried instead.
        if (!answer) log.error("the open answer is not read: {}", error);
    } else if (response.status == 204 && !waitOver_) {
        // If the cached text does not parse, `fromCache` stays false too.
        answer = OpenResponse::Parse(cached_, base, log, error);
        outcome.fromCache = answer.has_value();
    }
    if (!answer) return outcome;
    if (waitOver_) {
        // This run has started with the earlier answer; the next start begins from this one.
        log.warn("the open answer came after the wait; it is kept for the next start");
        outcome.forNextStart = answer->ToJson();
    } else {
        outcome.use = std::move(answer);
    }
    return outcome;
}

}  // namespace VelmoraSDK

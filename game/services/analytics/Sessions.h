#pragma once

#include "game/services/analytics/records/SessionData.h"

#include <cstdint>
#include <optional>

namespace VelmoraSDK {

// The sessions of a run: the current one, the real session that a long
// absence starts anew, and the counter every record takes its number from.
// Knows no world: the core hands it the clocks.
class Sessions {
public:
    // None until the first session begins.
    std::optional<SessionData> currentSession;
    // The start of the session that began the real session.
    std::int64_t realSessionId = 0;
    std::int32_t eventOrder = 0;

    // A new current session from `now`; its header is the caller's to fill.
    SessionData& Begin(std::int64_t now);
    // The first session of a run begins a real session too.
    void BeginReal();
    // What records are stamped with: the current session's start, or 0 before
    // the first session (such records are still queued, not lost).
    std::int64_t Start() const { return currentSession ? currentSession->start_time : 0; }
    // The counter's value for a new record; the counter moves on by one.
    std::int32_t TakeOrder();

    // The application lost focus at `realNow` seconds of real time.
    void Lost(double realNow) { lostAt_ = realNow; }
    // Back at `realNow` after a session began: away longer than
    // `focusInterval` seconds, that session begins a new real session and
    // the counter starts again.
    void Regained(double realNow, double focusInterval);

private:
    std::optional<double> lostAt_;
};

}  // namespace VelmoraSDK

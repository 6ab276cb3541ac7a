/*
 * Tracks session starts and record numbers; Begin must come before BeginReal, which copies the
 * current session's start.
 */
#include "game/services/analytics/Sessions.h"

namespace VelmoraSDK {

SessionData& Sessions::Begin(std::int64_t now) {
    // Replaces the earlier session, so references to it must not be kept.
    SessionData& session = currentSession.emplace();
    session.start_time = now;
    return session;
}

void Sessions::BeginReal() { realSessionId = Start(); }

std::int32_t Sessions::TakeOrder() {
    const std::int32_t order = eventOrder;
    // Wraps after 2^31 records rather than overflow.
    eventOrder = static_cast<std::int32_t>(static_cast<std::uint32_t>(order) + 1u);
    return order;
}

// An absence of exactly `focusInterval` changes nothing.
void Sessions::Regained(double realNow, double focusInterval) {
    if (!lostAt_ || realNow - *lostAt_ <= focusInterval) return;
    BeginReal();
    eventOrder = 0;
}

}  // namespace VelmoraSDK

/*
 * Both counters change under one lock, and the minute runs from the last line reported, so calls
 * answered with nothing do not postpone the next.
 */
#include "server/LogThrottle.h"

namespace server {

std::optional<LogThrottle::Due> LogThrottle::Count(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    ++total_;
    ++sinceLastLine_;
    if (lastLine_ && now - *lastLine_ < std::chrono::minutes(1)) return std::nullopt;
    lastLine_ = now;
    const Due due{.sinceLastLine = sinceLastLine_, .total = total_};
    sinceLastLine_ = 0;
    return due;
}

std::int64_t LogThrottle::Total() const {
    std::lock_guard lock(mutex_);
    return total_;
}

}  // namespace server

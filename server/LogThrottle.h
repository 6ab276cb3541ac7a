#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace server {

// Counts something a client can make happen as often as it likes, and says
// when a line about it is due: the first time, then at most once a minute,
// so that the log stays readable however hard it is pressed. Safe from any
// thread.
class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;

    struct Due {
        std::int64_t sinceLastLine;  // this one included
        std::int64_t total;
    };

    // Counts one at `now`; what the line says when one is due.
    std::optional<Due> Count(Clock::time_point now);
    // Every one counted.
    std::int64_t Total() const;

private:
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> lastLine_;
    std::int64_t sinceLastLine_ = 0;
    std::int64_t total_ = 0;
};

}  // namespace server

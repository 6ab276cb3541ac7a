/*
 * Feeds a log throttle a series of event times and checks, event by event, whether a line is due
 * and which counts it carries.
 */
#include "server/LogThrottle.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using server::LogThrottle;

TEST(LogThrottleTest, TheFirstIsLoggedThenOneLineAMinuteSaysHowManyCame) {
    struct Case {
        LogThrottle::Clock::duration at;
        std::optional<std::int64_t> sinceLastLine;  // none: no line
    };
    // At 60s the line counts the events at 1s, 59s and 60s, so 3; at 10min it counts those at 61s
    // and 10min, so 2, and the repeat at 10min gets none.
    const std::vector<Case> cases = {
        {0s, 1},    {1s, std::nullopt},    {59s, std::nullopt}, {60s, 3}, {61s, std::nullopt},
        {10min, 2}, {10min, std::nullopt},
    };
    LogThrottle throttle;
    const LogThrottle::Clock::time_point start{};
    std::int64_t total = 0;
    for (const Case& c : cases) {
        const auto due = throttle.Count(start + c.at);
        ++total;
        ASSERT_EQ(due.has_value(), c.sinceLastLine.has_value()) << total;
        if (due) {
            EXPECT_EQ(due->sinceLastLine, *c.sinceLastLine) << total;
            EXPECT_EQ(due->total, total);
        }
    }
    EXPECT_EQ(throttle.Total(), total);
}

}  // namespace

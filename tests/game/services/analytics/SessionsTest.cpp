/*
 * Checks the bookkeeping of sessions and of frame rate samples with times passed in by hand, so no
 * clock or world is needed. The session tests move through beginning, losing and regaining focus;
 * the monitoring test feeds frames and then empties the logs they filled.
 */
#include "game/services/analytics/Monitoring.h"
#include "game/services/analytics/Sessions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace {

using VelmoraSDK::Sessions;

TEST(SessionsTest, AnAbsenceLongerThanTheIntervalBeginsARealSessionAndRestartsTheCount) {
    struct Case {
        double away;
        bool newReal;
    };
    // The interval itself still counts as short: 300.0 s away keeps session 1000 and its count of
    // 1, while 300.1 s moves to session 2000 and count 0.
    for (const Case& c : {Case{299.9, false}, Case{300.0, false}, Case{300.1, true}}) {
        SCOPED_TRACE(c.away);
        Sessions sessions;
        sessions.Begin(1'000);
        sessions.BeginReal();
        sessions.TakeOrder();
        sessions.Lost(10.0);
        sessions.Begin(2'000);
        sessions.Regained(10.0 + c.away, 300.0);
        EXPECT_EQ(sessions.realSessionId, c.newReal ? 2'000 : 1'000);
        EXPECT_EQ(sessions.eventOrder, c.newReal ? 0 : 1);
    }
}

TEST(SessionsTest, RecordsBeforeTheFirstSessionHaveSessionZeroAndTheCountWraps) {
    Sessions sessions;
    EXPECT_EQ(sessions.Start(), 0);
    // Never away: no absence to measure.
    sessions.Regained(1e9, 300);
    EXPECT_EQ(sessions.realSessionId, 0);
    sessions.eventOrder = std::numeric_limits<std::int32_t>::max();
    // TakeOrder hands out the value held before it steps on, so the largest number is still used
    // once.
    EXPECT_EQ(sessions.TakeOrder(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(sessions.eventOrder, std::numeric_limits<std::int32_t>::min());
}

// A sample each period of game time, rounded to one decimal; a late start
// catches up one sample a frame; a frame of no time takes none.
TEST(MonitoringTest, OneSamplePerPeriodCaughtUpAFrameAtATime) {
    VelmoraSDK::Monitoring monitoring;
    VelmoraSDK::MonitoringUtils log;
    log.SetCurrentLevel(3);
    monitoring.Frame(0.0f, 10.0, log);
    EXPECT_TRUE(log.TakeFpsLog().empty());
    // Seven frames at time 10.0 give five samples, so the last two frames find nothing due.
    for (int frame = 0; frame < 7; ++frame) monitoring.Frame(1.0f / 60, 10.0, log);
    EXPECT_THAT(log.TakeFpsLog(), ::testing::ElementsAre(60, 60, 60, 60, 60));
    EXPECT_THAT(log.TakeLevelLog(), ::testing::Each(3));
    monitoring.Frame(1.0f / 45, 10.5, log);
    EXPECT_THAT(log.TakeFpsLog(), ::testing::ElementsAre(45));
}

}  // namespace

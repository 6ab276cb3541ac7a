/*
 * Feeds the simulated attribution events, revenue events and ad revenue, then reads them back in
 * two ways: from the lists the instance keeps, and from the log lines the test world captures. The
 * fixture's base builds the world before the logger member is set, so each test can hand that
 * logger to an instance of its own.
 */
#include "engine/Log.h"
#include "platform/simulated/SimulatedAttribution.h"

#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

struct SimulatedAttributionTest : ::testing::Test, testing_support::TestWorld {
    std::shared_ptr<spdlog::logger> logger = world.Log("platform");
};

TEST_F(SimulatedAttributionTest, KeepsWhatIsTrackedInOrderPerKind) {
    SimulatedAttribution attribution(logger);
    AdRevenueRecord impression{"ironsource", 0.0125, "USD", "unity", "rewarded", "Shop", {}};
    AdRevenueRecord empty{"ironsource", std::nullopt, "USD", "unity", "interstitial", "", {}};

    attribution.TrackEvent("lvl10");
    attribution.TrackAdRevenue(impression);
    attribution.TrackRevenueEvent("purchase", 1.99, "EUR", "GPA.1234");
    attribution.TrackEvent("lvl20");
    attribution.TrackAdRevenue(empty);

    // The two kinds were tracked in turn, so each list has to keep its own order without the other
    // kind in it.
    EXPECT_THAT(attribution.Events(), ::testing::ElementsAre("lvl10", "lvl20"));
    EXPECT_THAT(attribution.RevenueEvents(),
                ::testing::ElementsAre(TrackedRevenueEvent{"purchase", 1.99, "EUR", "GPA.1234"}));
    ASSERT_EQ(attribution.AdRevenue().size(), 2u);
    EXPECT_EQ(attribution.AdRevenue()[0].revenue, 0.0125);
    EXPECT_EQ(attribution.AdRevenue()[1].adUnit, "interstitial");
    // A missing revenue stays unset and does not become 0; the log line words it as "no revenue".
    EXPECT_FALSE(attribution.AdRevenue()[1].revenue);
    EXPECT_TRUE(log->Contains("attribution ad revenue from \"ironsource\": 0.0125 \"USD\""));
    EXPECT_TRUE(log->Contains("attribution ad revenue from \"ironsource\": no revenue"));
}

TEST_F(SimulatedAttributionTest, OutsideTextStaysOnOneLogLine) {
    SimulatedAttribution attribution(logger);
    attribution.TrackEvent("bad\ntoken");
    EXPECT_TRUE(log->Contains("attribution event \"bad\\ntoken\""));
    // Only the log line is escaped; the kept event still holds the real line break.
    EXPECT_EQ(attribution.Events().front(), "bad\ntoken");
}

TEST_F(SimulatedAttributionTest, TheDeviceIdIsTheOneGivenOrEmpty) {
    EXPECT_EQ(SimulatedAttribution(logger).DeviceId(), "");
    EXPECT_EQ(SimulatedAttribution(logger, "adid-7").DeviceId(), "adid-7");
}

}  // namespace
}  // namespace platform

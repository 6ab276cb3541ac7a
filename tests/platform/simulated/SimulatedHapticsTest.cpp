/*
 * Plays haptics of two kinds, one of them twice, and checks both the kept order and the captured
 * log lines.
 */
#include "engine/Log.h"
#include "platform/simulated/SimulatedHaptics.h"

#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SimulatedHapticsTest, KeepsEachKindInOrderAndLogsItAtDebugLevel) {
    testing_support::TestWorld test;
    SimulatedHaptics haptics(test.world.Log("platform"));

    haptics.Play(HapticKind::Failure);
    haptics.Play(HapticKind::SoftImpact);
    haptics.Play(HapticKind::Failure);

    EXPECT_THAT(
        haptics.Played(),
        ::testing::ElementsAre(HapticKind::Failure, HapticKind::SoftImpact, HapticKind::Failure));
    // Failure was played first and last, so a repeat must be logged again and not merged with the
    // earlier one.
    EXPECT_EQ(test.log->Count("haptic played: failure"), 2);
    EXPECT_EQ(test.log->Count("haptic played: soft impact"), 1);
    EXPECT_EQ(test.log->Lines().back().level, spdlog::level::debug);
}

}  // namespace
}  // namespace platform

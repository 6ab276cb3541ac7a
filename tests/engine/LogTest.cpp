#include "engine/Log.h"

#include <gtest/gtest.h>

namespace {

// A line that no sink takes is not even formatted: a run with its console at
// warnings spends nothing on its debug lines.
TEST(LogTest, LoggersStopAtTheLowestLevelASinkTakes) {
    engine::Logging logs;
    auto early = logs.Get("early");
    EXPECT_FALSE(early->should_log(spdlog::level::debug));
    EXPECT_TRUE(early->should_log(spdlog::level::info));
    logs.SetConsoleLevel(spdlog::level::warn);
    EXPECT_FALSE(early->should_log(spdlog::level::info));
    EXPECT_FALSE(logs.Get("late")->should_log(spdlog::level::info));
    auto capture = logs.Capture();
    EXPECT_TRUE(early->should_log(spdlog::level::trace));
    logs.SetConsoleLevel(spdlog::level::off);
    logs.Get("late")->debug("kept");
    EXPECT_TRUE(capture->Contains("kept"));
}

}  // namespace

/*
 * Tests that the simulated dialogs keep what was shown, alerts and update prompts in one list, so
 * that their order across both kinds can be checked.
 */
#include "platform/simulated/SimulatedNativeDialogs.h"

#include "engine/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SimulatedNativeDialogsTest, KeepsEachDialogInOrderAndLogsItOnOneLine) {
    engine::Logging logging;
    logging.SetConsoleLevel(spdlog::level::off);
    auto log = logging.Capture();
    SimulatedNativeDialogs dialogs(logging.Get("platform"));

    dialogs.ShowAlert("Purchases", "Not available\nright now");
    dialogs.ShowUpdatePrompt("Update", "A new version is out");

    EXPECT_THAT(dialogs.Shown(),
                ::testing::ElementsAre(
                    ShownDialog{DialogKind::Alert, "Purchases", "Not available\nright now"},
                    ShownDialog{DialogKind::UpdatePrompt, "Update", "A new version is out"}));
    // The kept dialog above has a real line break, while the log line has it escaped.
    EXPECT_EQ(log->Count("alert shown: \"Purchases\" \"Not available\\nright now\""), 1);
    EXPECT_EQ(log->Count("update prompt shown: \"Update\" \"A new version is out\""), 1);
}

}  // namespace
}  // namespace platform

/*
 * Writes small JSON files into the test temp directory, loads them through BuildSettings::Load
 * with a TestWorld's log, and checks both the returned settings and the lines logged. The cases
 * run from files that fail as a whole, through a single bad member, to numbers and tokens that are
 * refused one by one. File names carry the process id, so test processes running side by side do
 * not overwrite each other's files, and each test removes what it wrote as its last step.
 */
#include "engine/Log.h"
#include "support/TestWorld.h"

#include "game/state/BuildSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A broken settings file leaves every setting empty with one log line, whatever it holds.
TEST(BuildSettingsTest, AFileThatIsNotASettingsObjectIsLoggedAndLeavesThemEmpty) {
    const std::string folder =
        ::testing::TempDir() + "build-settings-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    struct Case {
        std::string text;
        std::string logged;
    };
    // In the second row "pushAppId" is a valid text, yet it must stay empty because the number
    // fails the whole document. In the last row the empty address is still a text, so only
    // "pushAppId" is logged and the count stays at one line.
    const Case cases[] = {
        {"", "settings.json\": syntax error at byte 1"},
        {R"({"pushAppId": "x", "n": 1e400})", "a number is out of range"},
        {std::string(100, '[') + std::string(100, ']'), "nested deeper than 64 levels"},
        {"[1]", "is not a JSON object"},
        {R"({"pushAppId": 5, "analyticsBaseUrl": ""})", "\"pushAppId\" is missing or not a text"},
    };
    for (const Case& c : cases) {
        // A new world for each case starts with an empty log, which lets the check below demand
        // exactly one line.
        testing_support::TestWorld t;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it.
        std::ofstream(folder + "settings.json", std::ios::binary) << c.text;
        auto settings = game::BuildSettings::Load(folder + "settings.json", *t.world.Log("state"));
        EXPECT_TRUE(settings.pushAppId.empty()) << c.text;
        EXPECT_TRUE(settings.analyticsBaseUrl.empty()) << c.text;
        ASSERT_EQ(t.log->Lines().size(), 1u) << c.text;
        EXPECT_NE(t.log->Lines()[0].text.find(c.logged), std::string::npos)
            << t.log->Lines()[0].text;
    }
    // These two loads share one log, so the lines are searched for by text and not counted.
    testing_support::TestWorld t;
    game::BuildSettings::Load(folder + "none.json", *t.world.Log("state"));
    game::BuildSettings::Load(folder, *t.world.Log("state"));
    EXPECT_TRUE(t.log->Contains("none.json\""));
    EXPECT_TRUE(t.log->Contains("\": it is a directory"));
    std::filesystem::remove_all(folder);
}

// One bad member is logged by name; the other is still read.
TEST(BuildSettingsTest, AMissingAnalyticsAddressLeavesThePushIdRead) {
    const std::string file =
        ::testing::TempDir() + "build-settings-one-" + std::to_string(::getpid()) + ".json";
    std::ofstream(file, std::ios::binary) << R"({"pushAppId": "x", "analyticsBaseUrl": 8080})";
    testing_support::TestWorld t;
    auto settings = game::BuildSettings::Load(file, *t.world.Log("state"));
    EXPECT_EQ(settings.pushAppId, "x");
    EXPECT_TRUE(settings.analyticsBaseUrl.empty());
    ASSERT_EQ(t.log->Lines().size(), 1u);
    EXPECT_TRUE(t.log->Contains("\"analyticsBaseUrl\" is missing or not a text"));
    std::filesystem::remove(file);
}

TEST(BuildSettingsTest, NumbersOutOfRangeKeepTheirDefaultsAndBadTokensSendNothing) {
    const std::string file =
        ::testing::TempDir() + "build-settings-http-" + std::to_string(::getpid()) + ".json";
    // The connect timeout of 0.5 lies inside 0.001 to 3600 and is taken, while -1 lies below it.
    // 2.5 is inside 1 to 64 but not whole.
    std::ofstream(file, std::ios::binary) << R"({"pushAppId": "x", "analyticsBaseUrl": "y",
        "analyticsConnectTimeoutSeconds": 0.5, "analyticsTotalTimeoutSeconds": -1,
        "analyticsTransfersAtOnce": 2.5, "lvl10": "abc123", "lvl20": "ABC123", "lvl30": 7})";
    testing_support::TestWorld t;
    auto settings = game::BuildSettings::Load(file, *t.world.Log("state"));
    EXPECT_EQ(settings.analyticsConnectTimeoutSeconds, 0.5);
    EXPECT_EQ(settings.analyticsTotalTimeoutSeconds, 10.0);
    EXPECT_EQ(settings.analyticsTransfersAtOnce, 4);
    EXPECT_EQ(settings.lvl10, "abc123");
    EXPECT_EQ(settings.lvl20, "");
    EXPECT_EQ(settings.lvl30, "");
    EXPECT_TRUE(t.log->Contains("\"lvl20\" is not six lowercase letters or digits"));
    EXPECT_TRUE(t.log->Contains("\"lvl30\" is not six lowercase letters or digits"));
    EXPECT_TRUE(t.log->Contains(
        "\"analyticsTotalTimeoutSeconds\" is not a number from 0.001 to 3600; it stays 10"));
    EXPECT_TRUE(t.log->Contains(
        "\"analyticsTransfersAtOnce\" is not a whole number from 1 to 64; it stays 4"));
    std::filesystem::remove(file);
}

}  // namespace

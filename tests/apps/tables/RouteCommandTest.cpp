/*
 * Runs the route command through RunNearmiss and checks which build index it prints for each level
 * index, as JSON lines and as a readable table. Some tests use the game's own content; others swap
 * in a different boot scene through ContentWithBootScene, which points NEARMISS_CONTENT_DIR at a
 * changed copy while it lives. Errors are expected as status 2 with a single line on the error
 * output.
 */
#include "apps/CommandTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::RunNearmiss;
namespace fs = std::filesystem;

// `--levels N` prints N + 1 lines, for indices 0 to N, so even 0 gives one line. In the opening
// run the build index is the level index plus 2.
TEST(RouteCommandTest, OneLinePerLevelIndexFromTheBootRouterOn) {
    struct Case {
        std::vector<std::string> args;
        std::vector<int> buildIndices;
    };
    const Case cases[] = {
        {{"route", "--levels", "3", "--json"}, {2, 3, 4, 5}},
        {{"route", "--ab", "1", "--levels", "3", "--json"}, {2, 3, 4, 5}},
        {{"route", "--ab", "0", "--levels", "0", "--json"}, {2}},
    };
    for (const Case& c : cases) {
        auto run = RunNearmiss(c.args);
        ASSERT_EQ(run.status, 0);
        auto lines = run.JsonLines();
        ASSERT_EQ(lines.size(), c.buildIndices.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i],
                      (nlohmann::json{
                          {"index", i}, {"number", i + 1}, {"build_index", c.buildIndices[i]}}));
        }
    }
}

// Index 49 still follows the opening run, 49 + 2 = 51, in both tables. From index 50 on the chosen
// table decides, which is why 18 follows 51.
TEST(RouteCommandTest, PastTheOpeningRunTheSwitchPicksTheTable) {
    auto tableA = RunNearmiss({"route", "--levels", "101", "--json"}).JsonLines();
    EXPECT_EQ(tableA[49]["build_index"], 51);
    EXPECT_EQ(tableA[50]["build_index"], 18);
    EXPECT_EQ(tableA[101]["build_index"], 21);
    auto tableB = RunNearmiss({"route", "--ab", "2", "--levels", "60", "--json"}).JsonLines();
    EXPECT_EQ(tableB[49]["build_index"], 51);
    EXPECT_EQ(tableB[58]["build_index"], 45);
}

// A copy of the game's content whose boot scene is the given text, used by the
// program while the fixture lives.
struct ContentWithBootScene {
    explicit ContentWithBootScene(const std::string& bootScene) {
        // A run that was cut short may have left the folder behind, and the copy would fail on
        // files that already exist. `folder` is ready here, as members are initialized before the
        // constructor's body.
        fs::remove_all(folder);
        fs::copy(NEARMISS_SOURCE_DIR "/content", folder, fs::copy_options::recursive);
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the program reads it.
        std::ofstream(folder / "scenes" / "Boot.json") << bootScene;
        setenv("NEARMISS_CONTENT_DIR", folder.c_str(), 1);
    }
    ~ContentWithBootScene() {
        unsetenv("NEARMISS_CONTENT_DIR");
        fs::remove_all(folder);
    }
    // One folder per test, as tests may run side by side.
    const fs::path folder =
        fs::path(::testing::TempDir()) /
        ("nearmiss-content-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST(RouteCommandTest, FollowsTheConstantsOfTheBootScenesOwnRouter) {
    // The object must outlive the run, because its destructor removes the folder. A levelCount of
    // 5 ends the opening run before build index 5, leaving 2, 3 and 4.
    ContentWithBootScene content(
        R"({"objects": [{"name": "Splash", "components": [{"type": "SplashManager",
                                                          "levelCount": 5}]}]})");
    auto lines = RunNearmiss({"route", "--levels", "4", "--json"}).JsonLines();
    ASSERT_EQ(lines.size(), 5u);
    std::vector<int> buildIndices;
    for (const auto& line : lines) buildIndices.push_back(line["build_index"]);
    // An opening run of three levels, then table A from entry 3 on.
    EXPECT_EQ(buildIndices, (std::vector<int>{2, 3, 4, 25, 39}));
}

TEST(RouteCommandTest, ABootSceneWithoutItsRouterEndsWithStatusTwo) {
    ContentWithBootScene content(R"({"objects": [{"name": "Empty"}]})");
    auto run = RunNearmiss({"route"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "nearmiss: the boot scene (build index 1) did not load with its SplashManager\n");
    EXPECT_TRUE(run.out.empty());
}

TEST(RouteCommandTest, ReadableTableAndBadArguments) {
    auto run = RunNearmiss({"route", "--levels", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.out,
        " index  number  build_index\n     0       1            2\n     1       2            3\n");
    // The first list spells out its type because bare braces give the loop nothing to deduce.
    // Arguments with line breaks must still produce a one-line message.
    for (std::vector<std::string> bad : {std::vector<std::string>{"route", "--levels", "-1"},
                                         {"route", "--levels", "many"},
                                         {"route", "--levels", "1\n2"},
                                         {"route", "--ab", "1.5"},
                                         {"route", "--unknown"},
                                         {"route", "extra\nline", "and\nmore"}}) {
        auto failed = RunNearmiss(bad);
        EXPECT_EQ(failed.status, 2);
        EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    }
}

}  // namespace

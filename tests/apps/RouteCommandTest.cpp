/*
 * Runs the route command and checks the build index it gives for each level index, both as JSON
 * lines and as a readable table. The cases go from the plain opening stretch to the tables picked
 * by --ab, and end with arguments that must be refused.
 */
#include "CommandTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::RunNearmiss;

TEST(RouteCommandTest, OneLinePerLevelIndexFromTheBootRouterOn) {
    struct Case {
        std::vector<std::string> args;
        std::vector<int> buildIndices;
    };
    // Asking for N levels prints N + 1 lines, from index 0 to N: 3 gives four lines and 0 still
    // gives one. This early the build index is the level index plus 2, with the switch at 0, at 1
    // or left out.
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

// Index 49 still follows the plain rule, 49 + 2 = 51, in both tables; index 50 no longer does and
// gives 18. The 101 levels make 102 lines, so index 101 is the last that may be read.
TEST(RouteCommandTest, PastTheOpeningRunTheSwitchPicksTheTable) {
    auto tableA = RunNearmiss({"route", "--levels", "101", "--json"}).JsonLines();
    EXPECT_EQ(tableA[49]["build_index"], 51);
    EXPECT_EQ(tableA[50]["build_index"], 18);
    EXPECT_EQ(tableA[101]["build_index"], 21);
    auto tableB = RunNearmiss({"route", "--ab", "2", "--levels", "60", "--json"}).JsonLines();
    EXPECT_EQ(tableB[49]["build_index"], 51);
    EXPECT_EQ(tableB[58]["build_index"], 45);
}

TEST(RouteCommandTest, ReadableTableAndBadArguments) {
    auto run = RunNearmiss({"route", "--levels", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.out,
        " index  number  build_index\n     0       1            2\n     1       2            3\n");
    // The last, empty list is a call with no command at all, which must fail like the others:
    // status 2 and a single line of error.
    for (std::vector<std::string> bad : {std::vector<std::string>{"route", "--levels", "-1"},
                                         {"route", "--levels", "many"},
                                         {"route", "--ab", "1.5"},
                                         {"route", "--unknown"},
                                         {}}) {
        auto failed = RunNearmiss(bad);
        EXPECT_EQ(failed.status, 2);
        EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    }
}

}  // namespace

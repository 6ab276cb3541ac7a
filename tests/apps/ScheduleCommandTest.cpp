/*
 * Runs the schedule command and checks which rung of which ladder a level and a number of wins
 * lead to, and what that rung grants. Most of it is one table of whole JSON reports compared
 * exactly; the rest looks for single rows of the readable report and at refused arguments.
 */
#include "CommandTestSupport.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using testing_support::RunNearmiss;

TEST(ScheduleCommandTest, JsonReport) {
    struct Case {
        std::vector<std::string> args;
        json expected;
    };
    // A ladder has ten labels, and the rung index counts on from one ladder to the next. Level 120
    // with 2 wins is ladder 1, rung 1 * 10 + 2 = 12, and its label is the third one here. Level 99
    // is still on ladder 0.
    const json ladder1 = {"+3 Lvl", "10000$", "+3 Lvl", "13000$", "+3 Lvl",
                          "16000$", "+3 Lvl", "20000$", "+3 Lvl", "30000$"};
    const json ladder0 = {"+3 Lvl", "1300$",         "+3 Lvl", "3500$",  "+3 Lvl",
                          "5000$",  "NEW \n PACK !", "10000$", "+3 Lvl", "25000$"};
    // The last two cases bring their own text. Two entries make no ladder, so the ladder is -1,
    // the rung -10 and the grant null. Ten entries make one, where X1 gets a null label and a bare
    // M or L a label without a figure.
    const Case cases[] = {
        {{"schedule", "--level", "120", "--wins", "2", "--json"},
         {{"ladder", 1},
          {"rung_index", 12},
          {"entry", "L3"},
          {"labels", ladder1},
          {"grant", {{"letter", "L"}, {"amount", 3}}}}},
        {{"schedule", "--wins", "6", "--json"},
         {{"ladder", 0},
          {"rung_index", 6},
          {"entry", "P0"},
          {"labels", ladder0},
          {"grant", {{"letter", "P"}, {"pack", 8}}}}},
        {{"schedule", "--level", "99", "--wins", "1", "--json"},
         {{"ladder", 0},
          {"rung_index", 1},
          {"entry", "M1300"},
          {"labels", ladder0},
          {"grant", {{"letter", "M"}, {"amount", 1300}}}}},
        {{"schedule", "--text", "M1*M2", "--json"},
         {{"ladder", -1},
          {"rung_index", -10},
          {"entry", nullptr},
          {"labels", json::array()},
          {"grant", nullptr}}},
        {{"schedule", "--text", "X1*M2.5*L*M*M*M*M*M*M*M", "--wins", "1", "--json"},
         {{"ladder", 0},
          {"rung_index", 1},
          {"entry", "M2.5"},
          {"labels", {nullptr, "2.5$", "+ Lvl", "$", "$", "$", "$", "$", "$", "$"}},
          {"grant", {{"letter", "M"}, {"amount", 2.5}}}}},
    };
    for (const Case& c : cases) {
        auto run = RunNearmiss(c.args);
        ASSERT_EQ(run.status, 0);
        auto lines = run.JsonLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.expected) << c.args[1];
    }
}

// With 2 wins, rungs 0 and 1 are won and rung 2 is the one being raced for.
TEST(ScheduleCommandTest, ReadableReportMarksWonRungsAndTheRungOfThisRace) {
    auto run = RunNearmiss({"schedule", "--wins", "2"});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("   0  L3        +3 Lvl          won\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("   2  L3        +3 Lvl          <- this race\n"), std::string::npos)
        << run.out;
    // The label holds a real line break, which the report has to print as a backslash and an n to
    // keep the row on one line.
    EXPECT_NE(run.out.find("NEW \\n PACK !"), std::string::npos);
    EXPECT_NE(run.out.find("grants: +3 to NonButtonStartLevel"), std::string::npos);
}

TEST(ScheduleCommandTest, BadArgumentsGetOneLineAndStatusTwo) {
    for (std::vector<std::string> bad : {std::vector<std::string>{"schedule", "--wins", "-1"},
                                         {"schedule", "--level", "x"},
                                         {"schedule", "--text"}}) {
        auto run = RunNearmiss(bad);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace

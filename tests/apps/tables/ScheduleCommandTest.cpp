/*
 * Runs the schedule command through RunNearmiss and checks which rung a race with the given wins
 * and level grants from, in the JSON report and in the readable one. Most cases use the built-in
 * schedule of two ladders of ten rungs; others pass their own entries with --text, separated by
 * asterisks. The texts also carry control characters, invalid UTF-8 and amounts that can't be
 * granted, to show that the output stays well formed.
 */
#include "apps/CommandTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using nlohmann::json;
using testing_support::RunNearmiss;

TEST(ScheduleCommandTest, JsonReport) {
    struct Case {
        std::vector<std::string> args;
        json expected;
    };
    // The labels of all ten rungs of a ladder, in order. Ladder 1 serves the cases at level 120
    // and above, ladder 0 the one at level 99 and the one that gives no level.
    const json ladder1 = {"+3 Lvl", "10000$", "+3 Lvl", "13000$", "+3 Lvl",
                          "16000$", "+3 Lvl", "20000$", "+3 Lvl", "30000$"};
    const json ladder0 = {"+3 Lvl", "1300$",         "+3 Lvl", "3500$",  "+3 Lvl",
                          "5000$",  "NEW \n PACK !", "10000$", "+3 Lvl", "25000$"};
    // With a ladder, the rung index is ladder * 10 + wins % 10: two wins on ladder 1 give 12, and
    // 2147483647 wins give 10 + 7 = 17. At ladder -1 the wins are added whole, so 0 wins give -10,
    // outside the schedule and without an entry, and 11 wins give 1. An entry can exist and still
    // grant nothing, as M1e39 does; that number is above the largest float, about 3.4e38. An
    // invalid UTF-8 byte comes back as the replacement character U+FFFD.
    const Case cases[] = {
        {{"schedule", "--level", "120", "--wins", "2", "--json"},
         {{"schedule", "built-in"},
          {"ladder", 1},
          {"rung_index", 12},
          {"entry", "L3"},
          {"labels", ladder1},
          {"grant", {{"letter", "L"}, {"amount", 3}}}}},
        {{"schedule", "--wins", "6", "--json"},
         {{"schedule", "built-in"},
          {"ladder", 0},
          {"rung_index", 6},
          {"entry", "P0"},
          {"labels", ladder0},
          {"grant", {{"letter", "P"}, {"pack", 8}}}}},
        {{"schedule", "--level", "99", "--wins", "1", "--json"},
         {{"schedule", "built-in"},
          {"ladder", 0},
          {"rung_index", 1},
          {"entry", "M1300"},
          {"labels", ladder0},
          {"grant", {{"letter", "M"}, {"amount", 1300}}}}},
        {{"schedule", "--text", "M1*M2", "--json"},
         {{"schedule", "text"},
          {"ladder", -1},
          {"rung_index", -10},
          {"entry", nullptr},
          {"labels", json::array()},
          {"grant", nullptr}}},
        // Fewer than ten entries: ladder -1, so ten wins reach entry 0.
        {{"schedule", "--text", "L3*M1300", "--wins", "10", "--json"},
         {{"schedule", "text"},
          {"ladder", -1},
          {"rung_index", 0},
          {"entry", "L3"},
          {"labels", json::array()},
          {"grant", {{"letter", "L"}, {"amount", 3}}}}},
        // Past the schedule's end the ladder starts again: rung 2147483647 % 10.
        {{"schedule", "--wins", "2147483647", "--level", "2147483647", "--json"},
         {{"schedule", "built-in"},
          {"ladder", 1},
          {"rung_index", 17},
          {"entry", "M20000"},
          {"labels", ladder1},
          {"grant", {{"letter", "M"}, {"amount", 20000}}}}},
        {{"schedule", "--text", "\xff*M\x01*MNaN", "--wins", "10", "--json"},
         {{"schedule", "text"},
          {"ladder", -1},
          {"rung_index", 0},
          {"entry", "\uFFFD"},
          {"labels", json::array()},
          {"grant", nullptr}}},
        {{"schedule", "--text", "MNaN*M1e39", "--wins", "11", "--json"},
         {{"schedule", "text"},
          {"ladder", -1},
          {"rung_index", 1},
          {"entry", "M1e39"},
          {"labels", json::array()},
          {"grant", nullptr}}},
        {{"schedule", "--text", "X1*M2.5*L*M*M*M*M*M*M*M", "--wins", "1", "--json"},
         {{"schedule", "text"},
          {"ladder", 0},
          {"rung_index", 1},
          {"entry", "M2.5"},
          {"labels", {nullptr, "2.5$", "+ Lvl", "$", "$", "$", "$", "$", "$", "$"}},
          {"grant", {{"letter", "M"}, {"amount", 2.5}}}}},
    };
    for (const Case& c : cases) {
        auto run = RunNearmiss(c.args);
        ASSERT_EQ(run.status, 0);
        // Outside text never makes invalid JSON.
        auto lines = run.JsonLines();
        // The whole report is one JSON line, unlike route's one line per level.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.expected) << c.args[1];
    }
}

// Two wins mark rungs 0 and 1 as won and make rung 2 this race's. The line break inside the pack
// label is printed as a backslash and an n, so the rung keeps to one line.
TEST(ScheduleCommandTest, ReadableReportMarksWonRungsAndTheRungOfThisRace) {
    auto run = RunNearmiss({"schedule", "--wins", "2"});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("   0  L3        +3 Lvl          won\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("   2  L3        +3 Lvl          <- this race\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("NEW \\n PACK !"), std::string::npos);
    EXPECT_NE(run.out.find("grants: +3 to NonButtonStartLevel"), std::string::npos);
}

TEST(ScheduleCommandTest, AnEmptyTextFallsBackToTheBuiltInScheduleAsTheGameDoes) {
    auto run = RunNearmiss({"schedule", "--text", "", "--wins", "6"});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("schedule: built-in, 20 entries\nthe text is empty: races grant from, "
                           "and the results screen shows, the built-in schedule"),
              std::string::npos)
        << run.out;
    // Six wins lead to rung 6, the entry P0, for which the JSON report names pack 8 as well.
    EXPECT_NE(run.out.find("grants: car pack 8, unlocked and selected"), std::string::npos);
}

// The float nearest to 0.126 is about 0.126000002, and widening it to double would print those
// extra digits. The comma in the expected text rules them out. The raw output is searched because
// parsing it would lose how the number was written. Ten entries are needed to get ladder 0 and so
// a grant without any wins.
TEST(ScheduleCommandTest, AmountsAreWrittenByTheirShortestText) {
    auto run = RunNearmiss({"schedule", "--text", "M0.126*L1*L1*L1*L1*L1*L1*L1*L1*L1", "--json"});
    EXPECT_NE(run.out.find(R"("amount":0.126,)"), std::string::npos) << run.out;
}

TEST(ScheduleCommandTest, TheLadderStaysAlignedAndOnOneLinePerRung) {
    // An entry far wider than the others must push the label column right for every rung. The text
    // has ten entries, so it forms ladder 0, and one win picks the entry with the line break.
    const std::string longEntry = "M" + std::string(30, '1');
    auto run = RunNearmiss(
        {"schedule", "--text", longEntry + "*L\n2*L1*L1*L1*L1*L1*L1*L1*\x01", "--wins", "1"});
    ASSERT_EQ(run.status, 0);
    std::istringstream lines(run.out);
    std::vector<std::string> rungs;
    for (std::string line; std::getline(lines, line);) {
        // Rung numbers are right-aligned in four columns, so the one-digit rungs 0 to 9 start with
        // three spaces, which tells them from the report's other lines.
        if (line.starts_with("   ")) rungs.push_back(line);
    }
    ASSERT_EQ(rungs.size(), 10u) << run.out;
    // The dollar sign makes the search skip the entry itself, which holds the same thirty digits,
    // and find the label. Entries start at column 6, after the number and two spaces.
    const std::size_t labelColumn = rungs[0].find(std::string(30, '1') + "$");
    EXPECT_EQ(rungs[0].substr(labelColumn - 2, 2), "  ");
    EXPECT_EQ(rungs[1].substr(6, 5), "L\\n2 ");
    EXPECT_EQ(rungs[1].substr(labelColumn, 8), "+\\n2 Lvl");
    EXPECT_EQ(rungs[9].substr(6, 4), "\\x01");
    EXPECT_NE(run.out.find("entry: \"L\\n2\"\n"), std::string::npos) << run.out;
}

TEST(ScheduleCommandTest, BadArgumentsGetOneLineAndStatusTwo) {
    // A negative number, a word in place of a number and an option without its value each have to
    // fail with one line.
    for (std::vector<std::string> bad : {std::vector<std::string>{"schedule", "--wins", "-1"},
                                         {"schedule", "--level", "x"},
                                         {"schedule", "--text"}}) {
        auto run = RunNearmiss(bad);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace

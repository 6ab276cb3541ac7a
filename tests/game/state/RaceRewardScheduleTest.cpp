/*
 * Follows a race reward from a schedule text to the saved game. LookupRung picks an entry from the
 * win count and level index, GrantOf turns the entry into an amount or logs why it cannot, and
 * ApplyGrant writes the result to the stores. The tests check each stage with its edge cases, then
 * the win count that feeds the lookup and the levels at which it is reset. Those that reach the
 * stores use a GameWorld, whose saved values, preferences and log they inspect.
 */
#include "engine/Log.h"
#include "support/GameWorld.h"

#include "game/state/RaceRewardSchedule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

namespace {

using game::kBuiltInRaceRewards;
using game::LookupRung;
using ::testing::ElementsAre;

// Joins the entries with '*' and leaves none at the end, because splitting keeps empty entries and
// a trailing mark would add one. Repeat("M1", 3) gives "M1*M1*M1".
std::string Repeat(std::string_view entry, int times) {
    std::string schedule;
    for (int i = 0; i < times; ++i) {
        if (i > 0) schedule += '*';
        schedule += entry;
    }
    return schedule;
}

// An empty schedule still splits into one empty entry, not into none. The built-in text's 20
// entries make two ladders of ten.
TEST(RaceRewardScheduleTest, SplitKeepsEmptyEntries) {
    EXPECT_THAT(game::SplitSchedule("L3**M5"), ElementsAre("L3", "", "M5"));
    EXPECT_THAT(game::SplitSchedule(""), ElementsAre(""));
    EXPECT_EQ(game::SplitSchedule(kBuiltInRaceRewards).size(), 20u);
}

// The ladder is the level index divided by 100, held to the last full ladder of ten, and the rung
// index is ten times the ladder plus the wins. Level 120 with 2 wins gives ladder 1 and rung 12.
// When the sum passes the end of the schedule, only the last digit of the wins counts: 13 wins at
// level 150 would be rung 23, so rung 13 is used.
TEST(RaceRewardScheduleTest, RungLookup) {
    constexpr int kMaxInt = std::numeric_limits<int>::max();
    constexpr int kMinInt = std::numeric_limits<int>::min();
    struct Case {
        std::string schedule;
        int winCount, levelIndex;
        int ladder;
        // Wider than the win count because ten times the ladder is added to it: the lowest int
        // with ladder -1 would not fit in an int.
        std::int64_t rungIndex;
        // Stays empty when the index lies outside the schedule, as with nine entries and 4 wins,
        // where ladder -1 gives 4 - 10 = -6.
        std::optional<std::string> entry;
    };
    const std::string builtIn(kBuiltInRaceRewards);
    const Case cases[] = {
        {builtIn, 0, 9, 0, 0, "L3"},
        {builtIn, 6, 50, 0, 6, "P0"},
        {builtIn, 1, 0, 0, 1, "M1300"},
        {builtIn, 2, 120, 1, 12, "L3"},
        {builtIn, 3, 99, 0, 3, "M3500"},
        {builtIn, 3, 100, 1, 13, "M13000"},
        {builtIn, 9, 5000, 1, 19, "M30000"},
        // More wins than rungs past the schedule's end: the ladder starts again.
        {builtIn, 10, 100, 1, 10, "L3"},
        {builtIn, 13, 150, 1, 13, "M13000"},
        {builtIn, 25, 50, 0, 5, "M5000"},
        {builtIn, 10, 0, 0, 10, "L3"},  // runs on into the next ladder
        {Repeat("M1", 30), 0, 250, 2, 20, "M1"},
        {Repeat("M1", 30), 0, 199, 1, 10, "M1"},
        {Repeat("L1", 9), 4, 0, -1, -6, std::nullopt},
        {"L3*M1300", 10, 500, -1, 0, "L3"},  // fewer than ten: rung k - 10 at every level
        {"", 0, 0, -1, -10, std::nullopt},
        // Stored counts and levels are outside input; the index never overflows.
        {builtIn, kMaxInt, 500, 1, 17, "M20000"},
        {builtIn, kMinInt, 0, 0, kMinInt, std::nullopt},
        {builtIn, 0, kMaxInt, 1, 10, "L3"},
        {builtIn, 3, -150, -1, -7, std::nullopt},
    };
    for (const Case& c : cases) {
        auto rung = LookupRung(c.schedule, c.winCount, c.levelIndex);
        EXPECT_EQ(rung.ladder, c.ladder) << c.winCount << " wins at level " << c.levelIndex;
        EXPECT_EQ(rung.rungIndex, c.rungIndex) << c.winCount << " wins at level " << c.levelIndex;
        EXPECT_EQ(rung.entry, c.entry) << c.winCount << " wins at level " << c.levelIndex;
    }
}

// Ladder 1 is entries 10 to 19 of the built-in schedule. A ladder the schedule does not hold gives
// an empty list, and a label exists only for entries whose first letter is known.
TEST(RaceRewardScheduleTest, LadderEntriesAndLabels) {
    EXPECT_THAT(game::LadderEntries(kBuiltInRaceRewards, 1),
                ElementsAre("L3", "M10000", "L3", "M13000", "L3", "M16000", "L3", "M20000", "L3",
                            "M30000"));
    EXPECT_TRUE(game::LadderEntries(kBuiltInRaceRewards, 2).empty());
    EXPECT_TRUE(game::LadderEntries(kBuiltInRaceRewards, -1).empty());
    EXPECT_EQ(game::RungLabel("L3"), "+3 Lvl");
    EXPECT_EQ(game::RungLabel("M1300"), "1300$");
    EXPECT_EQ(game::RungLabel("M1,5"), "1,5$");  // shown as written
    EXPECT_EQ(game::RungLabel("P0"), "NEW \n PACK !");
    EXPECT_EQ(game::RungLabel("X5"), std::nullopt);
    EXPECT_EQ(game::RungLabel(""), std::nullopt);
}

// The stores are made from the world, so the world has to stay declared first.
struct GrantTest : ::testing::Test {
    testing_support::GameWorld t;
    game::Stores stores = game::Stores::Of(t.world);

    // Looks up the rung and converts it without touching the saved game; a test that wants the
    // effect passes the result to ApplyGrant. The result is empty when there is nothing to grant.
    std::optional<game::RaceGrant> Grant(std::string_view schedule, int winCount, int levelIndex) {
        return game::GrantOf(LookupRung(schedule, winCount, levelIndex), stores.culture,
                             *t.world.Log("state"));
    }
};

TEST_F(GrantTest, LevelsMoneyAndThePack) {
    t.saved.Set("NonButtonStartLevel", 2.0f);
    t.saved.Set("Money", 100.0f);
    // At level 9 these wins select "L3", "M1300" and "P0", so the level goes from 2 to 5 and the
    // money from 100 to 1400.
    for (int k : {0, 1, 6})
        game::ApplyGrant(*Grant(kBuiltInRaceRewards, k, 9), stores, *t.world.Log("state"));
    EXPECT_FLOAT_EQ(t.saved.GetFloat("NonButtonStartLevel"), 5.0f);
    EXPECT_FLOAT_EQ(t.saved.GetFloat("Money"), 1400.0f);
    EXPECT_EQ(t.prefs->GetInt("rewardPack8"), 1);
    EXPECT_EQ(std::get<int>(t.saved.Get("ActivePack")), 8);
    EXPECT_TRUE(t.saved.ReadBool("PackActive8"));
    EXPECT_TRUE(t.log->Lines().empty());
}

TEST_F(GrantTest, MoneyIsRoundedToTwoDecimalsFirst) {
    // 7.126 becomes 7.13 before the 10 is added, giving 17.13; a plain sum would leave 17.126 in
    // the store and fail the comparison.
    t.saved.Set("Money", 7.126f);
    auto grant = Grant(Repeat("M10", 10), 0, 0);
    ASSERT_TRUE(grant);
    game::ApplyGrant(*grant, stores, *t.world.Log("state"));
    EXPECT_FLOAT_EQ(t.saved.GetFloat("Money"), 17.13f);
}

// A damaged store's money would swallow every amount added to it, for good.
TEST_F(GrantTest, MoneyThatIsNotAnAmountCountsFromZero) {
    auto grant = Grant(Repeat("M10", 10), 0, 0);
    ASSERT_TRUE(grant);
    for (float money :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(money);
        // Cleared on each pass so that the count of one below belongs to this value alone.
        t.log->Clear();
        t.saved.Set("Money", money);
        game::ApplyGrant(*grant, stores, *t.world.Log("state"));
        EXPECT_FLOAT_EQ(t.saved.GetFloat("Money"), 10.0f);
        EXPECT_EQ(t.log->Count("is not an amount; it counts from 0"), 1);
    }
}

TEST(GrantCultureTest, MoneyRoundingAndAmountsInADecimalCommaCulture) {
    testing_support::GameWorld t("de-DE");
    auto stores = game::Stores::Of(t.world);
    t.saved.Set("Money", 1234.567f);
    // In this culture the point groups thousands and the comma marks decimals. The stored 1234.567
    // is shown rounded, and the grant below starts from the same rounded 1234.57.
    EXPECT_EQ(game::MoneyText(stores), "1.234,57");
    auto& log = *t.world.Log("state");
    auto grant = game::GrantOf(LookupRung(Repeat("M10", 10), 0, 0), stores.culture, log);
    ASSERT_TRUE(grant);
    game::ApplyGrant(*grant, stores, log);
    EXPECT_FLOAT_EQ(t.saved.GetFloat("Money"), 1244.57f);
    // The amount is read in the device's culture too: a comma is its decimal mark.
    auto levels = game::GrantOf(LookupRung(Repeat("L1,5", 10), 0, 0), stores.culture, log);
    ASSERT_TRUE(levels);
    EXPECT_FLOAT_EQ(levels->amount, 1.5f);
}

// Fractions are cut toward zero, so 3.9 reads as 3 and -2.5 as -2, and an int and a float of equal
// value read alike.
TEST_F(GrantTest, WinCountIsTheTruncatedFloatTextWhateverItsType) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        platform::SavedValue stored;
        int read;
    };
    const Case cases[] = {
        {3.0f, 3},
        {3, 3},
        {3.9f, 3},
        {-2.5f, -2},
        // Past the integer range the count saturates; not-a-number reads as none.
        {3e9f, std::numeric_limits<int>::max()},
        {-3e9f, std::numeric_limits<int>::min()},
        {kInf, std::numeric_limits<int>::max()},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        t.saved.Set("RaceWinCount", c.stored);
        EXPECT_EQ(game::ReadWinCount(t.saved), c.read) << t.saved.TextForm("RaceWinCount");
        // Level index 5 is not a multiple of 101, so this call returns the count without resetting
        // it.
        EXPECT_EQ(game::TakeWinCountAtLevelStart(stores, 5), c.read);
    }
}

TEST_F(GrantTest, WinCountResetsOnlyAtEveryHundredAndFirstLevel) {
    for (int level : {0, 1, 100, 101, 202, 203}) {
        t.saved.Set("RaceWinCount", 4.0f);
        // The count from before the reset is returned even at a level that resets it, so the
        // caller still gets 4 at levels 0, 101 and 202.
        EXPECT_EQ(game::TakeWinCountAtLevelStart(stores, level), 4) << level;
        bool reset = level % 101 == 0;
        // The stored type shows whether a write took place: a reset stores an int, while an
        // untouched count is still the float set above.
        EXPECT_EQ(std::holds_alternative<int>(t.saved.Get("RaceWinCount")), reset) << level;
        EXPECT_EQ(game::ReadWinCount(t.saved), reset ? 0 : 4) << level;
    }
}

TEST_F(GrantTest, WhatCannotBeGrantedIsLoggedWithTheEntryAndIndex) {
    struct Case {
        std::string schedule;
        int winCount;
        std::string logged;
    };
    // An empty expected text means the rung is granted. The damaged schedules hold ten entries in
    // total, since fewer would give ladder -1 and fail as outside the schedule before the entry
    // was read. The last row also shows that a control character reaches the log as an escape.
    const Case cases[] = {
        {"L3*M1300", 0, "race reward rung -10 not granted: it lies outside the schedule"},
        {std::string(kBuiltInRaceRewards), 10, ""},  // rung 10 lies in the schedule: granted
        {Repeat("M1", 10), 10, ""},                  // the ladder starts again: rung 0
        {"L3**" + Repeat("M1", 8), 1,
         "race reward rung 1 not granted: the schedule entry is empty"},
        {"Mabc*" + Repeat("M1", 9), 0,
         "race reward rung 0 (\"Mabc\") not granted: its amount is not a finite number"},
        {"L*" + Repeat("M1", 9), 0,
         "race reward rung 0 (\"L\") not granted: its amount is not a finite number"},
        {"MNaN*" + Repeat("M1", 9), 0,
         "race reward rung 0 (\"MNaN\") not granted: its amount is not a finite number"},
        {"M-Infinity*" + Repeat("M1", 9), 0,
         "race reward rung 0 (\"M-Infinity\") not granted: its amount is not a finite number"},
        {"L\u221E*" + Repeat("M1", 9), 0,
         "race reward rung 0 (\"L\u221E\") not granted: its amount is not a finite number"},
        {"M1e39*" + Repeat("M1", 9), 0,
         "race reward rung 0 (\"M1e39\") not granted: its amount is not a finite number"},
        {"M5\x01*" + Repeat("M1", 9), 0,
         "race reward rung 0 (\"M5\\x01\") not granted: its amount is not a finite number"},
    };
    for (const Case& c : cases) {
        t.log->Clear();
        float money = t.saved.GetFloat("Money");
        auto grant = Grant(c.schedule, c.winCount, 0);
        EXPECT_EQ(grant.has_value(), c.logged.empty()) << c.schedule;
        if (!c.logged.empty()) {
            EXPECT_EQ(t.log->Count(c.logged), 1) << c.schedule;
            EXPECT_FLOAT_EQ(t.saved.GetFloat("Money"), money);
        }
    }
    // An unknown letter grants nothing and is not an error.
    t.log->Clear();
    EXPECT_FALSE(Grant("X5*" + Repeat("M1", 9), 0, 0).has_value());
    EXPECT_TRUE(t.log->Lines().empty());
}

}  // namespace

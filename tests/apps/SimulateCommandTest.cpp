/*
 * Plays small groups of simulated players under two settings documents and checks the figures the
 * simulate command draws from them. One shared run, made when first needed, is the yardstick:
 * other numbers of jobs and a merge of shards must give its exact bytes. A separate test plays a
 * single player without the command and adds up its records by hand, to hold the figures against
 * them.
 */
#include "CommandTestSupport.h"

#include "apps/nearmiss/CommandWorld.h"
#include "apps/nearmiss/OpenAnswer.h"
#include "apps/nearmiss/PlaySetup.h"
#include "apps/nearmiss/SimulatedPlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using nlohmann::json;
using testing_support::ReadFile;
using testing_support::RunNearmiss;
using testing_support::WriteFile;

// The settings the game reads by default, and one that puts the first
// interstitial far beyond the levels played.
constexpr std::string_view kPlain = R"({"tag":"A","data":{"keys":[],"values":[]}})";
// Keys and values are matched by position, and the value is text even where it stands for a
// number.
constexpr std::string_view kLateAds =
    R"({"tag":"B","data":{"keys":["firstInterstitialLevel"],"values":["1000"]}})";

// The folder and the reference run are static because a simulation is slow to repeat and gtest
// makes a new fixture object for each test. Tests share the folder, so each writes its output
// under a name of its own.
class SimulateCommandTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir;
        WriteFile(*dir_ / "A.json", kPlain);
        WriteFile(*dir_ / "B.json", kLateAds);
    }
    // The run may never have been made, for instance when a filter picks just the refused
    // arguments; deleting a null pointer does nothing.
    static void TearDownTestSuite() {
        delete one_;
        delete dir_;
    }

    // The run the others are held against, played once by the tests that need it.
    static const testing_support::CommandRun& One() {
        // Played with four jobs, which is what the run with one job is compared to. The first
        // caller pays for it and later ones get the same result, so tests can run alone or in any
        // order.
        if (!one_)
            one_ = new testing_support::CommandRun(
                RunNearmiss(Args({"--jobs", "4", "--out", Dir("one")})));
        return *one_;
    }
    static std::string Dir(std::string_view name) { return (*dir_ / name).string(); }
    // Four players, half of each profile, three levels each, under both documents.
    static std::vector<std::string> Args(std::vector<std::string> more) {
        // Shares of 50 and 50 over four players give two of each profile. The seed is fixed
        // because runs can be compared byte for byte just when they play the same games.
        std::vector<std::string> args = {"simulate",
                                         "--players",
                                         "4",
                                         "--levels",
                                         "3",
                                         "--profiles",
                                         "casual:50,perfect:50",
                                         "--seed",
                                         "7",
                                         "--config",
                                         Dir("A.json"),
                                         "--config",
                                         Dir("B.json")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // One() has to be called before the file is read, since that run writes it. The same holds for
    // the text form below, which skips parsing so that bytes are compared and not values.
    static json Figures() {
        EXPECT_EQ(One().status, 0) << One().err;
        return json::parse(ReadFile(*dir_ / "one" / "figures.json"));
    }
    static std::string FiguresText() {
        EXPECT_EQ(One().status, 0) << One().err;
        return ReadFile(*dir_ / "one" / "figures.json");
    }

    static inline testing_support::TempDir* dir_ = nullptr;
    static inline testing_support::CommandRun* one_ = nullptr;
};

TEST_F(SimulateCommandTest, BadArgumentsAreRefusedWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string a = Dir("A.json");
    // Where a case needs a settings document it gets the good one, so that the fault lies in the
    // option named. 2/1 asks for a shard past the last, and A.json is readable JSON but no part of
    // a run.
    const Case cases[] = {
        {{"--levels", "2"}, "--config"},
        {{"--config", a, "--players", "0"}, "--players"},
        {{"--config", a, "--levels", "0"}, "--levels"},
        {{"--config", a, "--jobs", "0"}, "--jobs"},
        {{"--config", a, "--profiles", "casual"}, "NAME:SHARE"},
        {{"--config", a, "--profiles", "casual:0"}, "NAME:SHARE"},
        {{"--config", a, "--profiles", "casual:1,casual:2"}, "named twice"},
        {{"--config", a, "--profiles", "reckless:10"}, "reckless"},
        {{"--config", Dir("none.json")}, "none.json"},
        {{"--config", a, "--shard", "2/1", "--out", Dir("parts")}, "K/N"},
        {{"--config", a, "--shard", "1-4", "--out", Dir("parts")}, "K/N"},
        {{"--config", a, "--shard", "1/4"}, "--out"},
        {{"--merge", Dir("none.json"), "--out", Dir("merged")}, "none.json"},
        {{"--merge", a, "--out", Dir("merged")}, "not a part"},
        {{"--merge", a, "--config", a, "--out", Dir("merged")}, "--config"},
        // Delivery: one service, an address of its own, a secret that can be read, and no parts.
        {{"--config", a, "--serve", "--analytics", "http://127.0.0.1:9"}, "--analytics"},
        {{"--config", a, "--analytics", "127.0.0.1:9"}, "http://"},
        {{"--config", a, "--game-id", "other"}, "--analytics"},
        {{"--config", a, "--analytics", "http://127.0.0.1:9", "--game-secret-file",
          Dir("none.key")},
         "none.key"},
        {{"--config", a, "--serve", "--shard", "1/2", "--out", Dir("parts")}, "--serve"},
        {{"--config", a, "--analytics", "http://127.0.0.1:9", "--shard", "1/2", "--out",
          Dir("parts")},
         "--analytics"},
        {{"--merge", a, "--serve", "--out", Dir("merged")}, "--serve"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"simulate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunNearmiss(args);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(SimulateCommandTest, FiguresFollowTheShapeTheReportReads) {
    const json figures = Figures();
    EXPECT_EQ(figures["kind"], "simulate");
    EXPECT_EQ(figures["players"], 4);
    ASSERT_EQ(figures["profiles"].size(), 2u);
    EXPECT_EQ(figures["profiles"][0]["players"], 2);
    ASSERT_EQ(figures["documents"].size(), 2u);
    EXPECT_EQ(figures["documents"][0]["name"], "A.json");
    const json& groups = figures["documents"][0]["groups"];
    // One group for each of the two profiles, then one for all players together at index 2, which
    // is the group the other tests read too.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2]["profile"], "all");
    EXPECT_EQ(groups[2]["players"], 4);
    // With three levels there are four entries for the levels reached but three for the
    // interstitials, one for each level.
    EXPECT_EQ(groups[2]["levels_reached"].size(), 4u);
    EXPECT_EQ(groups[2]["interstitials_per_level"].size(), 3u);
    EXPECT_EQ(groups[2]["revenue_per_player_distribution"].size(), 5u);
    EXPECT_EQ(groups[2]["pack_unlock_levels"].size(), 8u);
    // Every figure of every group, for the one later document.
    EXPECT_EQ(figures["differences"].size(), 3u * 10u);
    EXPECT_TRUE(std::filesystem::exists(*dir_ / "one" / "report.html"));
    EXPECT_NE(One().out.find("differences against A.json"), std::string::npos);
}

TEST_F(SimulateCommandTest, ASettingThatDelaysTheAdsShowsAsADifference) {
    const json figures = Figures();
    const json& late = figures["documents"][1]["groups"][2];
    // Exactly zero can be expected, because the first interstitial is set to level 1000 and the
    // players stop after three.
    EXPECT_EQ(late["interstitials_per_player"], 0.0);
    EXPECT_GT(figures["documents"][0]["groups"][2]["interstitials_per_player"].get<double>(), 0.0);
    // Without this flag the test would pass when the row was missing, as the checks in the loop
    // would never run.
    bool found = false;
    for (const json& d : figures["differences"]) {
        if (d["profile"] != "all" || d["figure"] != "interstitials_per_player") continue;
        found = true;
        // A difference is the later document less the first: if A.json gave 1.5 interstitials per
        // player, B.json's 0 makes it -1.5. The bounds must enclose it.
        EXPECT_LT(d["difference"].get<double>(), 0);
        EXPECT_LE(d["low"].get<double>(), d["difference"].get<double>());
        EXPECT_GE(d["high"].get<double>(), d["difference"].get<double>());
        EXPECT_TRUE(d["significant"]);
    }
    EXPECT_TRUE(found);
}

TEST_F(SimulateCommandTest, OneJobOrFourGiveTheSameBytes) {
    // The JSON on standard output must also be the same text as the figures.json that the
    // reference run wrote, down to the last newline.
    const auto run = RunNearmiss(Args({"--jobs", "1", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, FiguresText());
}

TEST_F(SimulateCommandTest, FourShardsMergeToTheOneRunsBytes) {
    // Collects the merge command while the parts are made. Shard 2/4 leaves its result in
    // part-2-of-4.json, and the parts can share a folder because their names differ.
    std::vector<std::string> merge = {"simulate", "--merge"};
    for (int k = 1; k <= 4; ++k) {
        const std::string shard = std::to_string(k) + "/4";
        const auto run =
            RunNearmiss(Args({"--shard", shard, "--out", Dir("parts"), "--jobs", "1"}));
        ASSERT_EQ(run.status, 0) << run.err;
        merge.push_back(Dir("parts/part-" + std::to_string(k) + "-of-4.json"));
    }
    // Missing a part, or holding one twice, is no run.
    auto three = merge;
    // Takes off the fourth part. This works because the copy was made while the part files were
    // still the last arguments; --out is added to it afterwards.
    three.pop_back();
    three.insert(three.end(), {"--out", Dir("three")});
    EXPECT_EQ(RunNearmiss(three).status, 2);
    auto twice = merge;
    twice.push_back(merge.back());
    twice.insert(twice.end(), {"--out", Dir("twice")});
    EXPECT_EQ(RunNearmiss(twice).status, 2);

    merge.insert(merge.end(), {"--out", Dir("merged")});
    const auto merged = RunNearmiss(merge);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(ReadFile(*dir_ / "merged" / "figures.json"), FiguresText());
}

// One player's figures against what its records say, read here on their own.
TEST(SimulatedPlayerTest, FiguresAgreeWithTheRecordsMade) {
    // A setting or profile that can't be loaded makes value() throw, which ends the test before
    // anything is played.
    std::string error;
    cli::PlayerWorldSetup setup;
    setup.ads = cli::LoadAdSettings({}, std::nullopt, error).value();
    setup.store = cli::LoadStoreSettings({}, error).value();
    setup.levels = 4;
    const auto profile =
        sim::LoadPlayerProfile(cli::ContentDir() / "profiles.json", "casual").profile.value();
    // The size is kept from the raw text, because JSON written out again after parsing may have
    // another length.
    struct Seen {
        std::string url;
        json record;
        std::size_t bytes;
    };
    std::vector<Seen> seen;
    const cli::PlayerFigures figures = cli::PlaySimulatedPlayer(
        setup, std::get<std::string>(cli::BuildOpenAnswer(kPlain, false)), profile, 0, 11, 0,
        [&](std::string_view url, std::string_view record) {
            // The views are copied into owned values here, as the records are read after the call
            // that handed them over has returned.
            seen.push_back({std::string(url), json::parse(record), record.size()});
        });
    std::int64_t bytes = 0;
    int reached = 0;
    int interstitials = 0;
    double revenue = 0;
    std::set<std::string> endpoints;
    for (const Seen& s : seen) {
        bytes += static_cast<std::int64_t>(s.bytes);
        // Keeps what follows the last slash, so /v2/session is counted as session.
        endpoints.insert(s.url.substr(s.url.rfind('/') + 1));
        if (s.record.value("type", "") == "level_started")
            reached = std::max(reached, s.record["level"].get<int>());
        if (s.url.ends_with("/v2/adrevenue")) {
            // The revenue data is JSON held in a string inside the record, so it has to be parsed
            // a second time. Each such record adds to the revenue, but the comparison adds 1 to
            // the count for an interstitial and 0 for another ad unit.
            const json data = json::parse(s.record["ironsourceRevenueData"].get<std::string>());
            revenue += data["revenue"].get<double>();
            interstitials += data["adUnit"] == "interstitial";
        }
    }
    EXPECT_EQ(figures.records, static_cast<std::int64_t>(seen.size()));
    EXPECT_EQ(figures.bytes, bytes);
    EXPECT_EQ(figures.levelsReached, reached);
    // Makes sure that the player got somewhere, so that the agreement above isn't one between two
    // zeros.
    EXPECT_GE(reached, 2);
    EXPECT_EQ(figures.interstitials, interstitials);
    // Compared with the small tolerance of EXPECT_DOUBLE_EQ, since sums of doubles can differ in
    // their last bits with the order of adding.
    EXPECT_DOUBLE_EQ(figures.revenue, revenue);
    // The game closes as a player closes it: the session's records are made too.
    EXPECT_TRUE(endpoints.contains("session")) << seen.size();
}

}  // namespace

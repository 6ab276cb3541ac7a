/*
 * Runs the `play` command with chosen arguments and checks its exit status, the lines it prints,
 * its one-line errors and the files it leaves behind. The fixture gives each test its own
 * temporary folder, and the runs of one test share the data folder inside it. So a run with
 * `--fresh` starts from nothing, while a later run without it picks up what the earlier one
 * stored. With `--json` the output is one object per line; the tests pick out the lines of one
 * kind and compare them with each other and with the closing summary. Fixed seeds and the
 * "perfect" profile make the events a test relies on happen on every run.
 */
#include "apps/CommandTestSupport.h"

#include "apps/nearmiss/play/PlayCommand.h"
#include "game/state/LevelSequence.h"
#include "platform/desktop/FilePreferenceStore.h"
#include "support/RemoteDocument.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunNearmiss;

// googletest builds a new fixture for each test, so nothing stored by one test reaches another.
// Runs within a test do depend on each other, so their order matters.
struct PlayCommandTest : ::testing::Test {
    testing_support::TempDir dir;

    // The data folder is put in front of the caller's arguments, so runs of one test share it
    // without naming it. A test that needs another `--data` has to call RunNearmiss itself.
    CommandRun Play(std::vector<std::string> extra) {
        std::vector<std::string> args = {"play", "--data", (dir / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunNearmiss(args);
    }
    // The lines of one kind, members in the order written.
    static std::vector<nlohmann::ordered_json> Kind(const CommandRun& run,
                                                    const std::string& kind) {
        std::vector<nlohmann::ordered_json> lines;
        std::istringstream in(run.out);
        for (std::string text; std::getline(in, text);) {
            // Parsing throws on a line that is not JSON, and that fails the test. Kind therefore
            // also proves that the output is pure JSON lines, and it suits runs made with `--json`
            // only.
            auto line = nlohmann::ordered_json::parse(text);
            if (line["kind"] == kind) lines.push_back(std::move(line));
        }
        return lines;
    }
};

// The perfect profile completes each level at the first try, so 60 levels give exactly 60 lines
// and the position in the list is also the level index.
TEST_F(PlayCommandTest, APerfectRunTakesTheOpeningRunInOrderThenTheLevelTable) {
    const CommandRun run = Play({"--fresh", "--levels", "60", "--profile", "perfect", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto levels = Kind(run, "level");
    // This has to be an ASSERT: the loop below indexes `levels` up to 59, and a shorter list would
    // be read past its end.
    ASSERT_EQ(levels.size(), 60u);
    for (int c = 0; c < 60; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(levels[c]["index"], c);
        EXPECT_EQ(levels[c]["number"], c + 1);
        // The first 50 levels run through the scenes in order: index 0 is build index 2 and index
        // 49 is build index 51. From index 50 on the scene comes from the level table, where index
        // 50 reads entry 50. The remainder changes nothing here, as the index stays below 60.
        const int expected = c < 50 ? c + 2 : game::kLevelNos[c % 100];
        EXPECT_EQ(levels[c]["build_index"], expected);
        EXPECT_THAT(levels[c]["outcome"].get<std::string>(),
                    ::testing::AnyOf("completed", "race_won"));
    }
    // The race scenes of the opening run.
    for (int c : {9, 19, 29, 39, 49}) EXPECT_EQ(levels[c]["outcome"], "race_won") << c;
    const auto summary = Kind(run, "summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]["levels"], 60);
    EXPECT_EQ(summary[0]["failed"], 0);
    EXPECT_EQ(summary[0]["races_lost"], 0);
    // The summary has to be the last line of the output, not merely present in it.
    EXPECT_EQ(run.JsonLines().back()["kind"], "summary");
}

// Counts the same run twice, once from the analytics records and once from the level lines, so a
// level that is shown but not recorded, or the other way round, breaks one of the two sums.
TEST_F(PlayCommandTest, TheJsonLinesAgreeWithTheAnalyticsRecords) {
    const CommandRun run = Play({"--fresh", "--levels", "30", "--seed", "7", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    int started = 0;
    int completed = 0;
    for (const auto& line : Kind(run, "analytics")) {
        const std::string url = line["url"];
        // Besides the events, each ad impression's revenue, and the session and
        // monitoring records of every loss of focus.
        if (url.ends_with("/v2/adrevenue") || url.ends_with("/v2/session") ||
            url.ends_with("/v2/monitoring"))
            continue;
        // After the skipped endpoints only the event endpoint may remain, so a record sent to an
        // address of another kind fails here instead of passing uncounted.
        EXPECT_TRUE(url.ends_with("/v2/event")) << url;
        const auto& record = line["record"];
        ASSERT_TRUE(record.is_object());
        // ordered_json keeps members as they were written, so begin() is the first member of the
        // record's text. The plain json type would sort them by name and hide the order.
        EXPECT_EQ(record.begin().key(), "platform");
        if (record["type"] == "level_started") ++started;
        if (record["type"] == "level_completed") ++completed;
    }
    const auto levels = Kind(run, "level");
    int completions = 0;
    for (const auto& level : levels) {
        const std::string outcome = level["outcome"];
        // These three outcomes move the player on and so need a "level_completed" record. A failed
        // level or a lost race has a start but no completion.
        if (outcome == "completed" || outcome == "race_won" || outcome == "race_skipped")
            ++completions;
    }
    // Each level line stands for one attempt, so a level that failed and was played again counts
    // as two starts.
    EXPECT_EQ(started, static_cast<int>(levels.size()));
    EXPECT_EQ(completed, completions);
    EXPECT_FALSE(Kind(run, "scene").empty());
}

TEST_F(PlayCommandTest, AFailedLevelReloadsItsSceneAndTheNextRunContinues) {
    const CommandRun first = Play({"--fresh", "--levels", "40", "--seed", "3", "--json"});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto levels = Kind(first, "level");
    bool sawFailure = false;
    // Stops one short because each failure is compared with the line after it. Writing `i + 1 <
    // size` rather than `i < size - 1` also keeps the unsigned subtraction from wrapping on an
    // empty list.
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        if (levels[i]["outcome"] != "failed") continue;
        sawFailure = true;
        EXPECT_EQ(levels[i + 1]["index"], levels[i]["index"]);
        EXPECT_EQ(levels[i + 1]["build_index"], levels[i]["build_index"]);
    }
    // Without a failure in the run the loop above checks nothing and would pass. If a change to
    // the simulation shifts what seed 3 does, this line says so.
    EXPECT_TRUE(sawFailure) << "the casual player failed no level in 40";

    // No `--fresh` here: the second run has to find its position and money in the folder the first
    // one left.
    const CommandRun second = Play({"--levels", "2", "--json"});
    ASSERT_EQ(second.status, 0) << second.err;
    const auto next = Kind(second, "level");
    ASSERT_EQ(next.size(), 2u);
    const nlohmann::ordered_json& last = levels.back();
    // Whether the last attempt moved the player on decides where the next run starts. If it ended
    // index 30 as completed, the next run opens at 31; if it failed there or lost the race, it
    // opens at 30 again.
    const bool advanced = last["outcome"] != "failed" && last["outcome"] != "race_lost";
    EXPECT_EQ(next[0]["index"], last["index"].get<int>() + (advanced ? 1 : 0));
    EXPECT_EQ(next[0]["money"].get<double>() >= last["money"].get<double>(), true);
}

TEST_F(PlayCommandTest, TheSameSeedAndProfileGiveTheSameTimeline) {
    // Every call starts with `--fresh`, so two runs with one seed also begin from the same stored
    // state. Without it the second would continue where the first ended and differ for that reason
    // alone.
    auto timeline = [&](const std::string& seed) {
        const CommandRun run = Play({"--fresh", "--levels", "12", "--seed", seed});
        EXPECT_EQ(run.status, 0) << run.err;
        // The summary's real time differs from run to run.
        return run.out.substr(0, run.out.find("\n\n"));
    };
    const std::string first = timeline("11");
    EXPECT_EQ(timeline("11"), first);
    // A different seed has to change the timeline; otherwise the equality above would also hold if
    // the seed were ignored.
    EXPECT_NE(timeline("12"), first);
    EXPECT_NE(first.find("level    1  scene  2"), std::string::npos) << first;
}

TEST_F(PlayCommandTest, ARunEndsAsAPlayerClosesTheGameAndShowsEachTimeAway) {
    // This seed's casual player leaves the game once in these levels.
    const CommandRun run = Play({"--fresh", "--levels", "15", "--seed", "1", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto absences = Kind(run, "absence");
    ASSERT_EQ(absences.size(), 1u);
    // The time away is drawn from the seed, so the test checks its range of 30 to 1800 seconds and
    // not one value. The new-session flag is then worked out from the time actually reported.
    const double away = absences[0]["seconds"].get<double>();
    EXPECT_GE(away, 30);
    EXPECT_LE(away, 1800);
    // The game's "focus_interval" is 300 s.
    EXPECT_EQ(absences[0]["new_real_session"], away > 300);
    EXPECT_EQ(Kind(run, "summary")[0]["absences"], 1);
    // Every loss of focus, the last one included, sends a session and a monitoring record.
    for (const char* endpoint : {"/v2/session", "/v2/monitoring"}) {
        // Tells a missing delivery line from a correct one: if no line names the endpoint, the
        // checks inside the loop never run, and this flag is what fails.
        bool seen = false;
        for (const auto& delivery : Kind(run, "delivery")) {
            if (delivery["endpoint"] != endpoint) continue;
            seen = true;
            // Two losses of focus make two records: the one absence counted above, and the close
            // at the end of the run.
            EXPECT_EQ(delivery["made"], 2) << endpoint;
            EXPECT_EQ(delivery["delivered"], 2) << endpoint;
        }
        EXPECT_TRUE(seen) << endpoint;
    }
}

// The device keeps the player's answer from run to run, as a phone does, and
// only one that allowed the game's notifications can be launched through one.
TEST_F(PlayCommandTest, TheDeviceKeepsThePushAnswerAndANotificationLaunchesOnlyWhereAllowed) {
    using Json = nlohmann::ordered_json;
    // Builds the whole expected line. Equality on ordered_json compares the members in sequence,
    // so the order written here is part of what is checked.
    auto permission = [](int to, int from) {
        return Json{{"kind", "push"}, {"event", "permission"}, {"permission", to}, {"from", from}};
    };
    // What one start should show. The permission is the number the summary reports: in the cases
    // below 0 stands before any answer, 1 follows "deny" and 2 follows "grant".
    struct Run {
        int prompts;
        std::vector<Json> permissions;
        int permission;
    };
    // One answer given on a new device, with the outcome of that start and of a second start on
    // the same folder.
    struct Case {
        const char* answer;
        Run first;
        // A later start whose player would allow them if asked.
        Run later;
        bool launchable;
    };
    // A given answer is final: after "grant" or "deny" the second start asks nothing and keeps 2
    // or 1, although its player would grant. Ignoring the prompt leaves 0, so the second start
    // asks again and goes from 0 to 2.
    const Case cases[] = {
        {"grant", {1, {permission(2, 0)}, 2}, {0, {}, 2}, true},
        {"deny", {1, {permission(1, 0)}, 1}, {0, {}, 1}, false},
        {"ignore", {1, {}, 0}, {1, {permission(2, 0)}, 2}, false},
    };
    // The ASSERT in here leaves only the lambda, so the test itself goes on after a run that ended
    // badly.
    auto expect = [&](const CommandRun& run, const Run& expected) {
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<Json> permissions;
        int prompts = 0;
        for (const auto& line : Kind(run, "push")) {
            if (line["event"] == "permission") permissions.push_back(line);
            prompts += line["event"] == "prompt" ? 1 : 0;
        }
        EXPECT_EQ(prompts, expected.prompts);
        EXPECT_EQ(permissions, expected.permissions);
        const auto summary = Kind(run, "summary").at(0);
        EXPECT_EQ(summary["push_prompts"], expected.prompts);
        EXPECT_EQ(summary["push_permission"], expected.permission);
    };
    const std::vector<std::string> oneLevel = {"--levels", "1", "--profile", "perfect", "--json"};
    // Takes its list by value, so the shared arguments are added to a copy and the caller's list
    // stays as it was.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), oneLevel.begin(), oneLevel.end());
        return args;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        expect(Play(with({"--fresh", "--push", c.answer})), c.first);
        // Read before the refused runs, to prove afterwards that they left the device file byte
        // for byte the same, even with `--fresh`.
        const std::string kept = testing_support::ReadFile(dir / "data" / "push-device.json");
        // Refused before the folder is touched, a new install's device most of all.
        for (bool fresh : {true, false}) {
            // A device that allowed notifications may be launched through one, so only its
            // `--fresh` start is refused: that one would be a new device that has not answered
            // yet.
            if (!fresh && c.launchable) continue;
            std::vector<std::string> args = {"--push-open", "Race tonight"};
            if (fresh) args.push_back("--fresh");
            const CommandRun refused = Play(with(args));
            EXPECT_EQ(refused.status, 2);
            EXPECT_NE(refused.err.find("--push-open: "), std::string::npos) << refused.err;
            EXPECT_NE(refused.err.find("has not allowed the game's notifications"),
                      std::string::npos)
                << refused.err;
            EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
            EXPECT_EQ(testing_support::ReadFile(dir / "data" / "push-device.json"), kept);
        }
        // The later start offers "grant" in every case. That it still reports 1 after "deny" shows
        // the stored answer winning over the option.
        std::vector<std::string> later = {"--push", "grant"};
        if (c.launchable) later.insert(later.end(), {"--push-open", "Race tonight"});
        const CommandRun run = Play(with(later));
        expect(run, c.later);
        int opened = 0;
        for (const auto& line : Kind(run, "push")) {
            if (line["event"] != "opened") continue;
            ++opened;
            EXPECT_EQ(line["title"], "Race tonight");
        }
        // For the two cases that are not launchable no `--push-open` is passed, so an opened line
        // there would have come from nowhere.
        EXPECT_EQ(opened, c.launchable ? 1 : 0);
        EXPECT_EQ(Kind(run, "summary").at(0)["notifications_opened"], opened);
    }
    EXPECT_EQ(Play({"--push", "maybe"}).status, 2);
}

// Stored values at the end of their range, or no numbers at all: the level
// number is held at the last one, every restart is counted, and money that
// is not an amount counts from 0 again.
TEST_F(PlayCommandTest, StoredValuesAtTheirLimitsAreShownAsTheGameHoldsThem) {
    // A first short run writes a complete preferences file, which is then edited. This way only
    // the three values under test differ from what the game stores itself.
    ASSERT_EQ(Play({"--fresh", "--levels", "1", "--offline"}).status, 0);
    const fs::path file = dir / "data" / "preferences.json";
    auto prefs = nlohmann::json::parse(testing_support::ReadFile(file));
    // SavedVariables is JSON text held inside a JSON string, so it is parsed a second time here
    // and has to be dumped back to text before the outer file is written.
    auto saved = nlohmann::json::parse(prefs["strings"]["SavedVariables"].get<std::string>());
    constexpr int kLast = std::numeric_limits<int>::max();
    prefs["ints"]["cLevel"] = kLast;
    // 3e38 fits a float but lies far beyond int and 64-bit integers, so the count has to be
    // limited when it is read.
    saved["RaceRestartCount"] = {{"type", "float"}, {"value", 3e38}};
    saved["Money"] = {{"type", "float"}, {"value", "NaN"}};
    prefs["strings"]["SavedVariables"] = saved.dump();
    testing_support::WriteFile(file, prefs.dump());

    // This seed's casual player loses a race after the stored count's and retries it.
    const CommandRun run = Play({"--levels", "8", "--seed", "3", "--offline", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto levels = Kind(run, "level");
    ASSERT_FALSE(levels.empty());
    // The number shown is the index plus one, which would overflow at the largest int. Each line
    // has to stay at that largest value instead.
    for (const auto& level : levels) EXPECT_EQ(level["number"], kLast);
    // The JSON library writes a number that is not finite as null, so this fails if the stored
    // "NaN" reaches the output.
    EXPECT_TRUE(levels[0]["money"].is_number()) << levels[0].dump();
    // Summed in 64 bits because the stored count alone is already at the limit of int, and the
    // ASSERT below requires the total to go beyond it.
    std::int64_t restarts = 0;
    for (const auto& race : Kind(run, "race")) {
        EXPECT_EQ(race["number"], kLast);
        if (race["result"] != "lost") restarts += race["restarts"].get<std::int64_t>();
    }
    ASSERT_GT(restarts, kLast);
    EXPECT_EQ(Kind(run, "summary").at(0)["races_retried"], restarts);
}

TEST_F(PlayCommandTest, TheRemoteSettingsFileIsThisStartsAnswer) {
    // Ten entries make one full ladder. The first race comes at level index 9 with no earlier
    // wins, so it takes rung 0 of ladder 0, which is M777; the other nine entries differ so that a
    // wrong rung shows.
    testing_support::WriteFile(
        dir / "remote.json",
        testing_support::RemoteDocument("B", {{"raceRewards", "M777*L1*L1*L1*L1*L1*L1*L1*L1*L1"}}));
    const CommandRun run = Play({"--fresh", "--levels", "10", "--profile", "perfect", "--json",
                                 "--remote-config", (dir / "remote.json").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto levels = Kind(run, "level");
    ASSERT_EQ(levels.size(), 10u);
    EXPECT_EQ(levels[9]["outcome"], "race_won");
    // value() gives an empty text if the member is missing, so a race that granted nothing fails
    // the comparison instead of indexing a const object without the key.
    EXPECT_EQ(levels[9].value("granted", ""), "M777");
    const auto races = Kind(run, "race");
    ASSERT_EQ(races.size(), 1u);
    // Comparing the dumped text fixes the names, the order and the number format of all members at
    // once.
    EXPECT_EQ(races[0].dump(), R"({"kind":"race","index":9,"number":10,"result":"won","ladder":0,)"
                               R"("rung":0,"entry":"M777","restarts":0,"granted":"M777"})");
}

TEST_F(PlayCommandTest, TheAdsOfARunAreShownAndCounted) {
    struct Case {
        std::vector<std::string> fill;
        bool filled;
    };
    // Both cases play the same seed and differ only in whether ads are filled.
    for (const Case& c : {Case{{}, true}, Case{{"--no-ad-fill"}, false}}) {
        SCOPED_TRACE(c.filled);
        std::vector<std::string> args = {"--fresh", "--levels", "15", "--seed", "4", "--json"};
        args.insert(args.end(), c.fill.begin(), c.fill.end());
        const CommandRun run = Play(args);
        ASSERT_EQ(run.status, 0) << run.err;
        int shown = 0, closed = 0, finished = 0;
        for (const auto& ad : Kind(run, "ad")) {
            const std::string result = ad["result"];
            // An interstitial reports "shown" and "closed" on separate lines, so they are counted
            // apart. The summary counts the closed ones, although its member is called
            // interstitials_shown.
            shown += ad["ad"] == "interstitial" && result == "shown";
            closed += ad["ad"] == "interstitial" && result == "closed";
            finished += ad["ad"] == "rewarded" && result == "Finished";
        }
        const auto summary = Kind(run, "summary").at(0);
        EXPECT_EQ(summary["interstitials_shown"], closed);
        EXPECT_EQ(summary["videos_finished"], finished);
        EXPECT_TRUE(summary.contains("purchases") && summary.contains("purchase_revenue"));
        if (c.filled) {
            EXPECT_GT(shown, 0);
            EXPECT_GT(summary["ad_impressions"].get<int>(), 0);
            EXPECT_GT(summary["ad_revenue"].get<double>(), 0);
        } else {
            // Without fill there must be no impression and no revenue, so neither may be counted
            // for an ad that was merely requested.
            EXPECT_EQ(shown, 0);
            EXPECT_EQ(summary["ad_impressions"], 0);
            EXPECT_EQ(summary["ad_revenue"], 0.0);
        }
    }
}

// A no-ads purchase made on another device is handed over at the first
// start: it takes effect then, and a later run shows no interstitial.
TEST_F(PlayCommandTest, NoAdsHandedOverAtStartHoldsInThisRunAndTheNext) {
    auto store = nlohmann::json::parse(
        testing_support::ReadFile(fs::path(NEARMISS_SOURCE_DIR) / "content" / "products.json"));
    // The braces make a list holding one text, not a plain text. The rest of the store is the
    // repository's own product file.
    store["handedOver"] = {"noads_zavozizeror"};
    testing_support::WriteFile(dir / "store.json", store.dump());
    const CommandRun first =
        Play({"--fresh", "--levels", "3", "--json", "--store", (dir / "store.json").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto purchases = Kind(first, "purchase");
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]["result"], "restored");
    EXPECT_EQ(purchases[0]["applied"], true);
    EXPECT_EQ(purchases[0]["events"], nlohmann::ordered_json::array({"iap_item_restored"}));
    // Neither `--store` nor `--fresh` is passed, so the no-ads purchase can only come from what
    // the first run saved in the data folder.
    const CommandRun later = Play({"--levels", "12", "--json"});
    ASSERT_EQ(later.status, 0) << later.err;
    const auto ads = Kind(later, "ad");
    int decided = 0;
    for (const auto& ad : ads) {
        if (ad["ad"] != "interstitial") continue;
        ++decided;
        EXPECT_EQ(ad["result"], "skipped: no-ads");
    }
    // Makes sure at least one interstitial was considered; with none, the loop would have checked
    // nothing.
    EXPECT_GT(decided, 0);
}

TEST_F(PlayCommandTest, BadArgumentsAndFilesEndWithOneLineAndStatusTwo) {
    // Each file is wrong in one way. The last is a valid empty object followed by 1048576 spaces,
    // 1048578 bytes in all, so its size is the only reason to refuse it.
    testing_support::WriteFile(dir / "broken.json", "{");
    testing_support::WriteFile(dir / "slow.json", R"({"loadDelayMin": 9, "loadDelayMax": 1})");
    testing_support::WriteFile(dir / "endless.json", R"({"interstitialLength": 1e308})");
    testing_support::WriteFile(dir / "huge.json", "{}" + std::string(1 << 20, ' '));
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Each row pairs arguments with a piece of the error they must cause. Missing files are named
    // by their file name alone, because the temporary folder's path differs from run to run.
    const Case cases[] = {
        {{"--levels", "0"}, "--levels"},
        {{"--profile", "pro"}, "pro"},
        {{"--remote-config", (dir / "none.json").string()}, "none.json"},
        {{"--remote-config", (dir / "broken.json").string()}, "not JSON"},
        {{"--analytics", "ftp://127.0.0.1/"}, "not an http:// or https:// address"},
        {{"--analytics", "http://127.0.0.1:9", "--game-secret-file", (dir / "none.key").string()},
         "none.key"},
        {{"--game-id", "other"}, "requires --analytics"},
        {{"--offline", "--analytics", "http://127.0.0.1:9"}, "excludes"},
        {{"--consent", "--offline"}, "excludes"},
        {{"--remote-config", (dir / "broken.json").string(), "--analytics", "http://127.0.0.1:9"},
         "excludes"},
        {{"--ad-fill", "1.5"}, "--ad-fill"},
        {{"--iap-banned", "--offline"}, "excludes"},
        {{"--store", (dir / "none.json").string()}, "none.json"},
        {{"--ad-fill", "0.5", "--no-ad-fill"}, "excludes"},
        {{"--ads", (dir / "none.json").string()}, "none.json"},
        {{"--ads", (dir / "broken.json").string()}, "broken.json"},
        {{"--ads", (dir / "slow.json").string()}, "loadDelayMin (9) is above loadDelayMax (1)"},
        // Neither is read without end, nor lets an ad hold the run.
        {{"--offline", "--ads", "/dev/zero"}, "\"/dev/zero\": it is not a regular file"},
        {{"--offline", "--ads", (dir / "endless.json").string()},
         "interstitialLength is 1e+308, not a time of 0 to 120 s"},
        {{"--store", (dir / "huge.json").string()}, "it holds more than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const CommandRun run = Play(c.args);
        EXPECT_EQ(run.status, 2);
        // Nothing may reach standard output, so a program reading it does not take a refused run
        // for a short one.
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // A data folder that cannot be one would leave the run in memory.
    testing_support::WriteFile(dir / "file", "");
    // Reuses Case, with the data folder itself as the only argument. The second path does not
    // exist, but one of its parents is a file, so the folder could not be created either.
    const Case folders[] = {
        {{(dir / "file").string()}, "is a file, not a folder"},
        {{(dir / "file" / "data").string()}, "lies under a file, not a folder"},
    };
    for (const Case& c : folders) {
        SCOPED_TRACE(c.error);
        // Calls RunNearmiss directly because Play would put its own `--data` in front.
        const CommandRun run = RunNearmiss({"play", "--data", c.args[0]});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("--data: \"" + c.args[0] + "\" " + c.error), std::string::npos)
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// Ctrl-C ends a long run between frames, stores the progress, prints the
// summary so far and exits 130. In a child process, so the signal stays there.
TEST_F(PlayCommandTest, CtrlCStoresTheProgressPrintsTheSummaryAndExits130) {
    // A million levels keep the child busy until the signal arrives; a run that ended by itself
    // would not exit with 130.
    testing_support::ChildRun child(
        {"play", "--data", (dir / "data").string(), "--fresh", "--levels", "1000000"},
        [] { ::alarm(60); });  // a child that ignores the signal does not hang the suite
    // Gives the child time to start and to get past its first level, which the check on the stored
    // level below relies on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(child.Pid(), SIGINT);
    const CommandRun run = child.Wait();
    EXPECT_EQ(run.status, 130) << run.out << run.err;
    EXPECT_NE(run.out.find("stopped: interrupted"), std::string::npos) << run.out;
    // Opened only after Wait has returned, so the file is no longer being written. Reading it
    // through the store the game uses also shows that it is still well formed.
    platform::FilePreferenceStore stored(dir / "data" / "preferences.json",
                                         std::make_shared<spdlog::logger>("test"));
    EXPECT_GT(stored.GetInt("cLevel"), 0);
}

// --fresh empties a folder of the game's files by name and refuses one that
// holds anything else, removing nothing.
TEST_F(PlayCommandTest, FreshRemovesOnlyTheGamesFilesAndRefusesAFolderWithOthers) {
    const fs::path data = dir / "data";
    // Lets the command create a real data folder first, so that the names added next are the only
    // unusual ones.
    ASSERT_EQ(Play({"--fresh", "--levels", "1"}).status, 0);
    // Leftovers derived from the game's own file names, with a corrupt or temporary suffix. They
    // count as the game's files, so the next `--fresh` run has to remove them.
    for (const char* left : {"preferences.json.corrupt-1", "analytics.db-wal.corrupt-2",
                             "CACHED_OPEN_RESPONSE.tmp-00ff00ff00ff00ff"})
        testing_support::WriteFile(data / left, "left");
    ASSERT_EQ(Play({"--fresh", "--levels", "1"}).status, 0);
    for (const char* gone : {"preferences.json.corrupt-1", "analytics.db-wal.corrupt-2",
                             "CACHED_OPEN_RESPONSE.tmp-00ff00ff00ff00ff"})
        EXPECT_FALSE(fs::exists(data / gone)) << gone;

    // One foreign file, one name that merely begins like a game file, and one folder. The second
    // shows that names are matched as a whole and not by their start.
    struct Case {
        const char* name;
        bool folder;
    } others[] = {{"notes.txt", false}, {"preferences.json.bak", false}, {"photos", true}};
    for (const Case& c : others) {
        SCOPED_TRACE(c.name);
        if (c.folder)
            fs::create_directories(data / c.name);
        else
            testing_support::WriteFile(data / c.name, "mine");
        // Counts the entries of the folder. The same count afterwards shows that nothing was
        // removed before the foreign entry was found, and that nothing was added.
        const auto before = std::distance(fs::directory_iterator(data), fs::directory_iterator());
        const CommandRun run = Play({"--fresh", "--levels", "1"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(std::string("\"") + c.name + "\""), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), before);
        EXPECT_TRUE(fs::exists(data / "preferences.json"));
        // Takes the foreign entry away again, so the next case has just its own one to be refused
        // for and named by.
        fs::remove_all(data / c.name);
    }
    EXPECT_TRUE(fs::exists(data / "velmora-development.key"));
}

// The service asks for a newer build: the run says so at once and ends with a status of its own.
TEST_F(PlayCommandTest, AnUpdateDemandEndsTheRunAtOnceWithItsOwnStatus) {
    // The settings sit in the answer as JSON text with escaped quotes, while the demanded version
    // stands beside them as a plain member. 99.1 is chosen to lie above the build's own version.
    testing_support::WriteFile(
        dir / "answer.json",
        R"({"remote_config_json": "{\"data\": {}}", "internal_config": {"min_app_version": "99.1"}})");
    const CommandRun run =
        Play({"--fresh", "--json", "--remote-config", (dir / "answer.json").string()});
    EXPECT_EQ(run.status, cli::kUpdateRequired);
    EXPECT_NE(run.err.find("the game shows the update prompt"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"99.1\""), std::string::npos) << run.err;
    // No level may be played before the run stops, yet a summary is still printed and says why it
    // ended.
    EXPECT_TRUE(Kind(run, "level").empty());
    EXPECT_EQ(Kind(run, "summary").at(0)["stopped"], "update required");
    EXPECT_LT(Kind(run, "summary").at(0)["game_seconds"].get<double>(), 60.0);
}

}  // namespace

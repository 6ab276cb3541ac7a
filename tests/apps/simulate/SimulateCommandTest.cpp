/*
 * Plays small simulate runs through RunNearmiss and checks the exit status, the printed text and
 * the files left behind. A shared folder, made before the first test, holds two settings
 * documents; the reference run and its four shard parts are made on first use and then reused, so
 * a test can run alone or in any order. Comparing bytes with the reference run's figures.json ties
 * job counts, shards and merges to one result, while refused input must end with status 2. The
 * last test leaves the command aside: it plays one player directly, adds up the records itself and
 * holds the returned figures to those sums.
 */
#include "apps/CommandTestSupport.h"

#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/OpenAnswer.h"
#include "apps/nearmiss/common/SimulatedSettings.h"
#include "apps/nearmiss/simulate/SimulatedPlayer.h"
#include "support/RemoteDocument.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

using nlohmann::json;
using testing_support::ReadFile;
using testing_support::RunNearmiss;
using testing_support::WriteFile;

// The settings the game reads by default, and one that puts the first
// interstitial far beyond the levels played.
const std::string kPlain = testing_support::RemoteDocument("A", {});
// Level 1000 against the three levels that Args plays, so the interstitial figure under this
// document can be compared with exactly zero.
const std::string kLateAds =
    testing_support::RemoteDocument("B", {{"firstInterstitialLevel", "1000"}});

// The state is static because gtest builds a new fixture object for each test, while the folder
// and the reference run must outlive a single one. A test that wrote its own output into "one" or
// "parts" would change files that other tests compare against.
class SimulateCommandTest : public testing::Test {
protected:
    // The folder comes first: Dir, and through it Args, dereferences dir_, and both documents must
    // be on disk before a run names them.
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir;
        WriteFile(*dir_ / "A.json", kPlain);
        WriteFile(*dir_ / "B.json", kLateAds);
    }
    // Setting one_ back to null makes One() play again if the suite is set up anew, instead of
    // returning a deleted run.
    static void TearDownTestSuite() {
        delete one_;
        one_ = nullptr;
        delete dir_;
    }

    // The run the others are held against, played once by the tests that need it.
    static const testing_support::CommandRun& One() {
        // The result is kept even when the run failed, and it is not played a second time. Figures
        // and FiguresText check its status before they read its files.
        if (!one_)
            one_ = new testing_support::CommandRun(
                RunNearmiss(Args({"--jobs", "4", "--out", Dir("one")})));
        return *one_;
    }
    // The four parts of the same run played in shards, made once by the tests that need them.
    static const std::vector<std::string>& Parts() {
        // The lambda runs once, when the static is first initialised; later calls return the same
        // list. Callers that want a different set of parts change a copy.
        static const std::vector<std::string> parts = [] {
            std::vector<std::string> files;
            for (int k = 1; k <= 4; ++k) {
                // The shards take the same players, levels, seed and documents from Args as One()
                // does, which the byte comparison after a merge depends on. Shard 1/4 leaves
                // parts/part-1-of-4.json.
                const auto run = RunNearmiss(Args(
                    {"--shard", std::to_string(k) + "/4", "--out", Dir("parts"), "--jobs", "1"}));
                // An ASSERT here would not compile, since it expands to a bare return and this
                // lambda returns a value. A failed shard is reported and its path is added all the
                // same.
                EXPECT_EQ(run.status, 0) << run.err;
                files.push_back(Dir("parts/part-" + std::to_string(k) + "-of-4.json"));
            }
            return files;
        }();
        return parts;
    }
    // Args is not used here: a merge names no documents, and one given with --config is refused.
    // The parts are passed in the caller's order, ahead of --out.
    static testing_support::CommandRun Merge(std::vector<std::string> parts, std::string_view out) {
        std::vector<std::string> args = {"simulate", "--merge"};
        args.insert(args.end(), parts.begin(), parts.end());
        args.insert(args.end(), {"--out", Dir(out)});
        return RunNearmiss(args);
    }
    static std::string Dir(std::string_view name) { return (*dir_ / name).string(); }
    // Four players, half of each profile, three levels each, under both documents.
    static std::vector<std::string> Args(std::vector<std::string> more) {
        // With four players, casual:50,perfect:50 gives two to each profile, the count that the
        // figures test expects.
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
        // Only the added options differ between callers, so two runs built here play the same game
        // and can be compared byte for byte.
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // One() has to be called before the read, because playing that run is what creates the file.
    static json Figures() {
        EXPECT_EQ(One().status, 0) << One().err;
        return json::parse(ReadFile(*dir_ / "one" / "figures.json"));
    }
    // Gives the text unparsed, because a comparison of parsed JSON would miss a change in member
    // order, spacing or number format.
    static std::string FiguresText() {
        EXPECT_EQ(One().status, 0) << One().err;
        return ReadFile(*dir_ / "one" / "figures.json");
    }

    static inline testing_support::TempDir* dir_ = nullptr;
    static inline testing_support::CommandRun* one_ = nullptr;
};

// Each row is added to a bare "simulate" and not to Args, so that a row can leave out --config or
// give a single bad option. The second member of a row is a fragment that the error must contain,
// usually the option or file at fault.
TEST_F(SimulateCommandTest, BadArgumentsAreRefusedWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string a = Dir("A.json");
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
        // The fragment is printed on failure because it tells which row of the table went wrong.
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Exactly one newline: a second line of explanation fails, and so does a message without
        // its line end.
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
    // One group for each of the two profiles, then "all" at index 2, which the next checks and the
    // test of the delayed ads rely on.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2]["profile"], "all");
    EXPECT_EQ(groups[2]["players"], 4);
    // Three levels leave four possible values of levels reached, 0 to 3, whereas a list kept per
    // level has three entries.
    EXPECT_EQ(groups[2]["levels_reached"].size(), 4u);
    EXPECT_EQ(groups[2]["interstitials_per_level"].size(), 3u);
    EXPECT_EQ(groups[2]["revenue_per_player_distribution"].size(), 5u);
    EXPECT_EQ(groups[2]["pack_unlock_levels"].size(), 8u);
    // Every figure of every group, for the one later document.
    EXPECT_EQ(figures["differences"].size(), 3u * 10u);
    EXPECT_TRUE(std::filesystem::exists(*dir_ / "one" / "report.html"));
    // The first --config is the base that later documents are compared with, so two documents give
    // one set of differences: three groups of ten figures, 30 rows.
    EXPECT_NE(One().out.find("differences against A.json"), std::string::npos);
}

// Follows one setting from the document to the figures: B.json moves the first interstitial out of
// reach, so its count must be zero and its difference from A.json negative.
TEST_F(SimulateCommandTest, ASettingThatDelaysTheAdsShowsAsADifference) {
    const json figures = Figures();
    const json& late = figures["documents"][1]["groups"][2];
    EXPECT_EQ(late["interstitials_per_player"], 0.0);
    // Without interstitials under A.json, the zero under B.json would prove nothing about the
    // setting.
    EXPECT_GT(figures["documents"][0]["groups"][2]["interstitials_per_player"].get<double>(), 0.0);
    // Guards the loop below: if no row matched the profile and figure, none of its checks would
    // run and the test would pass empty.
    bool found = false;
    for (const json& d : figures["differences"]) {
        if (d["profile"] != "all" || d["figure"] != "interstitials_per_player") continue;
        found = true;
        // The difference is the later document less the first, here zero less a positive number.
        // The low and high bounds must enclose it.
        EXPECT_LT(d["difference"].get<double>(), 0);
        EXPECT_LE(d["low"].get<double>(), d["difference"].get<double>());
        EXPECT_GE(d["high"].get<double>(), d["difference"].get<double>());
        EXPECT_TRUE(d["significant"]);
    }
    EXPECT_TRUE(found);
}

// One() plays with four jobs and this run with one, so a result that depended on the order in
// which jobs finish would show here. It also holds the text printed by --json to the text of
// figures.json.
TEST_F(SimulateCommandTest, OneJobOrFourGiveTheSameBytes) {
    const auto run = RunNearmiss(Args({"--jobs", "1", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, FiguresText());
}

TEST_F(SimulateCommandTest, FourShardsMergeToTheOneRunsBytes) {
    // Missing a part, or holding one twice, is no run.
    std::vector<std::string> three = Parts();
    // Drops part 4 of 4, so the three files left are sound by themselves but do not cover the run.
    three.pop_back();
    EXPECT_EQ(Merge(three, "three").status, 2);
    std::vector<std::string> twice = Parts();
    // Five files, with part 4 given twice: the shards are all there, and the repeat alone must
    // cause the refusal.
    twice.push_back(Parts().back());
    EXPECT_EQ(Merge(twice, "twice").status, 2);

    const auto merged = Merge(Parts(), "merged");
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(ReadFile(*dir_ / "merged" / "figures.json"), FiguresText());
}

// A part is held to what a run writes: a forged or damaged one is refused in
// one line that names it and what is wrong, before any figure is made of it.
TEST_F(SimulateCommandTest, AForgedPartIsRefused) {
    // The edits are made on a parsed copy and written to another file, so the shared parts stay
    // whole for the other tests.
    const json part = json::parse(ReadFile(Parts()[0]));
    // The / operator of a JSON pointer appends one step, a member name or an index: player /
    // "money" / 0 is /players_figures/0/0/money/0.
    const json::json_pointer player("/players_figures/0/0");
    // Read from the part because the deal decides it. With two profiles, 1 - profile is the other
    // index: in range, yet not the one this player was dealt.
    const int profile = part[player / "profile"].get<int>();
    // A SHA-256 digest is 64 hexadecimal digits, so this one has the right form and can be refused
    // only by comparison with the other parts. The "x" rows fail on the form itself.
    const std::string otherDigest(64, 'e');
    struct Case {
        json::json_pointer at;
        std::optional<json> value;  // none: the member is left out
        std::string says;
    };
    // Some values sit just past a limit. 9223372036854775808 is 2^63, one more than a signed
    // 64-bit integer holds; 4 levels reached is one more than the 3 played; 3 players in a profile
    // is one more than half of 4. Others have the wrong type, sign or list length, or are left
    // out.
    const Case cases[] = {
        {player / "profile", 99, R"("profile" is 99)"},
        {player / "profile", -1, R"("profile" is -1)"},
        {player / "profile", 1 - profile, "the run deals this player"},
        {player / "levels_reached", 1e308, R"("levels_reached" is 1e+308)"},
        {player / "levels_reached", 4, "from 0 to 3"},
        {player / "levels_reached", std::nullopt, R"("levels_reached" is missing)"},
        {player / "stuck", 1, R"("stuck" is 1)"},
        {player / "interstitials", -1, R"("interstitials" is -1)"},
        {player / "interstitials_by_level", json::array({0}), "a list of 3"},
        {player / "rewarded_by_level" / 1, -2, R"("rewarded_by_level"[1] is -2)"},
        {player / "revenue", -0.5, R"("revenue" is -0.5)"},
        {player / "money" / 0, "lots", R"("money"[0] is "lots")"},
        {player / "race_wins", 2.5, R"("race_wins" is 2.5)"},
        {player / "packs_owned", 1e12, R"("packs_owned")"},
        {player / "packs_owned", 0, "from 1 to 9"},
        {player / "pack_unlock_levels" / 0, -1, R"("pack_unlock_levels"[0] is -1)"},
        {player / "pack_unlock_levels" / 7, 4, "from 0 to 3"},
        {player / "records", -1, R"("records" is -1)"},
        {player / "bytes", 9223372036854775808ULL, R"("bytes" is 9223372036854775808)"},
        {"/run/players"_json_pointer, 0, R"("players" is 0)"},
        {"/run/levels"_json_pointer, -5, R"("levels" is -5)"},
        {"/run/levels"_json_pointer, 9223372036854775808ULL, R"("levels")"},
        {"/run/seed"_json_pointer, -1, R"("seed" is -1)"},
        {"/run/profiles/0/players"_json_pointer, 3, "its share gives"},
        {"/run/profiles/1/name"_json_pointer, part["run"]["profiles"][0]["name"],
         "a name of its own"},
        {"/run/profiles/0/sha256"_json_pointer, "x", "a SHA-256 digest"},
        {"/run/documents/0/sha256"_json_pointer, std::nullopt, R"("sha256" is missing)"},
        {"/kind"_json_pointer, 5, "is not a part of a simulate run"},
        {"/shards"_json_pointer, 0, R"("shards" is 0)"},
        {"/shard"_json_pointer, 9, R"("shard" is 9)"},
        {"/first"_json_pointer, 1, R"("first" is 1)"},
        {"/players_figures/1"_json_pointer, json::array(), R"("players_figures"[1])"},
        // A part played from another document or profile of the same name: the
        // other parts are no longer of its run.
        {"/run/documents/0/sha256"_json_pointer, otherDigest,
         R"(its "A.json" is not the document)"},
        {"/run/profiles/0/sha256"_json_pointer, otherDigest, R"(its profile "casual")"},
    };
    const std::string forged = Dir("forged.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // A fresh copy for each row, so a file carries one change only and the error can be traced
        // to it.
        json changed = part;
        if (c.value) {
            changed[c.at] = *c.value;
        } else {
            // Erasing works on the object that holds the member: /run/documents/0/sha256 is split
            // into its parent /run/documents/0 and the key sha256.
            changed[c.at.parent_pointer()].erase(c.at.back());
        }
        WriteFile(forged, changed.dump());
        std::vector<std::string> parts = Parts();
        // The forged file takes the place of part 1, so the set still counts four and is not
        // refused for a missing part.
        parts[0] = forged;
        const auto run = Merge(parts, "forged");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("forged.json"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The rows share one output folder, so a figures file written by an earlier row would be
        // noticed here as well.
        EXPECT_FALSE(std::filesystem::exists(*dir_ / "forged" / "figures.json"));
    }
}

// Shards know their documents by their bytes: an edit between them makes two
// runs, a copy under another folder does not.
TEST_F(SimulateCommandTest, ShardsOfAnEditedDocumentAreNoOneRun) {
    for (const char* folder : {"edited", "copied"})
        std::filesystem::create_directories(*dir_ / folder);
    // A trailing space leaves the JSON meaning the same and changes only the bytes, the smallest
    // edit that must still split the run.
    WriteFile(*dir_ / "edited" / "A.json", kPlain + " ");
    WriteFile(*dir_ / "copied" / "A.json", kPlain);
    const auto first = RunNearmiss(Args({"--shard", "1/2", "--out", Dir("halves"), "--jobs", "1"}));
    ASSERT_EQ(first.status, 0) << first.err;
    for (const std::string folder : {"edited", "copied"}) {
        SCOPED_TRACE(folder);
        auto args = Args({"--shard", "2/2", "--out", Dir(folder), "--jobs", "1"});
        // Swaps only the argument equal to the full path of A.json. The file name stays A.json and
        // B.json is untouched, so just the folder differs, and for "edited" the bytes.
        std::replace(args.begin(), args.end(), Dir("A.json"), Dir(folder + "/A.json"));
        const auto second = RunNearmiss(args);
        ASSERT_EQ(second.status, 0) << second.err;
        const auto run = Merge({Dir("halves/part-1-of-2.json"), Dir(folder + "/part-2-of-2.json")},
                               folder + "-merged");
        if (folder == "copied") {
            ASSERT_EQ(run.status, 0) << run.err;
            // Two shards, one of them played from a copied document, must give the bytes of the
            // unsharded run, so neither the shard count nor the folder of a document may show in
            // the figures.
            EXPECT_EQ(ReadFile(*dir_ / "copied-merged" / "figures.json"), FiguresText());
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find(R"(is a part of another run: its "A.json")"), std::string::npos)
                << run.err;
        }
    }
}

// A run that could not keep what it plays is refused before its first player:
// one line, with no closing line of a run played.
TEST_F(SimulateCommandTest, AnOutputThatCannotBeWrittenIsRefusedBeforeThePlay) {
    const std::filesystem::path root = *dir_ / "outputs";
    // Makes a folder that bears the name of an output file, which stops that file from being
    // written while the output folder itself is fine. The next line does the same for a shard's
    // part.
    std::filesystem::create_directories(root / "report-is-a-folder" / "report.html");
    std::filesystem::create_directories(root / "part-is-a-folder" / "part-1-of-2.json");
    WriteFile(root / "a-file", "kept");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The first two rows name an --out that exists but is no folder, a plain file and a device.
    // The last two block a single file inside a good folder.
    const Case cases[] = {
        {{"--out", (root / "a-file").string()}, "cannot make the folder"},
        {{"--out", "/dev/full"}, "cannot make the folder"},
        {{"--out", (root / "report-is-a-folder").string()}, "report.html"},
        {{"--out", (root / "part-is-a-folder").string(), "--shard", "1/2"}, "part-1-of-2.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"simulate", "--players", "1",          "--levels",
                                         "1",        "--config",  Dir("A.json")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunNearmiss(args);
        EXPECT_EQ(run.status, 2);
        // Position 0, not merely present: nothing may be printed to the error stream ahead of the
        // refusal.
        EXPECT_EQ(run.err.find("nearmiss: --out: "), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // What was tried is left as it was.
    EXPECT_EQ(ReadFile(root / "a-file"), "kept");
    // Only report.html is blocked in that folder, so a figures.json there would be a leftover of
    // the refused run.
    EXPECT_FALSE(std::filesystem::exists(root / "report-is-a-folder" / "figures.json"));
}

// One player's figures against what its records say, read here on their own.
TEST(SimulatedPlayerTest, FiguresAgreeWithTheRecordsMade) {
    std::string error;
    cli::PlayerWorldSetup setup;
    // value() throws when the settings could not be loaded, which gtest reports as a failure of
    // this test.
    setup.ads = cli::LoadAdSettings({}, std::nullopt, error).value();
    setup.store = cli::LoadStoreSettings({}, error).value();
    setup.levels = 4;
    const auto profile =
        sim::LoadPlayerProfile(cli::ContentDir() / "profiles.json", "casual").profile.value();
    // The size is taken from the record's raw text, because writing the parsed JSON out again
    // could give another length.
    struct Seen {
        std::string url;
        json record;
        std::size_t bytes;
    };
    std::vector<Seen> seen;
    const cli::PlayerFigures figures = cli::PlaySimulatedPlayer(
        setup, std::get<std::string>(cli::BuildOpenAnswer(kPlain, false)), profile, 0, 11, 0,
        [&](std::string_view url, std::string_view record) {
            // The URL and record arrive as views, which own no text, so what is needed after the
            // call is copied or parsed here.
            seen.push_back({std::string(url), json::parse(record), record.size()});
        });
    std::int64_t bytes = 0;
    int reached = 0;
    int interstitials = 0;
    double revenue = 0;
    std::set<std::string> endpoints;
    for (const Seen& s : seen) {
        bytes += static_cast<std::int64_t>(s.bytes);
        // Keeps what follows the last slash: a URL ending in /v2/adrevenue gives "adrevenue".
        endpoints.insert(s.url.substr(s.url.rfind('/') + 1));
        // value() with a default lets records without a "type" pass by, where at() would throw.
        if (s.record.value("type", "") == "level_started")
            reached = std::max(reached, s.record["level"].get<int>());
        if (s.url.ends_with("/v2/adrevenue")) {
            // The revenue data is JSON text held in a string of the record, so it needs a second
            // parse.
            const json data = json::parse(s.record["ironsourceRevenueData"].get<std::string>());
            revenue += data["revenue"].get<double>();
            // The comparison adds 1 or 0. Revenue is summed over every ad unit, the count over
            // interstitials alone.
            interstitials += data["adUnit"] == "interstitial";
        }
    }
    EXPECT_EQ(figures.records, static_cast<std::int64_t>(seen.size()));
    EXPECT_EQ(figures.bytes, bytes);
    EXPECT_EQ(figures.levelsReached, reached);
    // Keeps the agreement above from being met by a player who never got past the first level.
    EXPECT_GE(reached, 2);
    EXPECT_EQ(figures.interstitials, interstitials);
    // Allows for rounding, as floating-point sums can differ in their last digits with the order
    // of adding.
    EXPECT_DOUBLE_EQ(figures.revenue, revenue);
    // The game closes as a player closes it: the session's records are made too.
    EXPECT_TRUE(endpoints.contains("session")) << seen.size();
}

}  // namespace

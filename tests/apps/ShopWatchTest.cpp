/*
 * Drives a game world frame by frame and checks which JSON lines and summary counts `ShopWatch`
 * gives for a visit to the shop. A test changes prefs or saved values, calls Frame() so that the
 * watcher can see the change, then calls Finish() and compares Lines(). The report writes into a
 * string stream, which Lines() splits at the newlines.
 */
#include "apps/nearmiss/ShopWatch.h"

#include "game/state/ProgressKeys.h"
#include "support/ContentWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace keys = game::keys;

// A visit to the game's shop scene as `play` watches it, one JSON line each.
struct WatchedShop : testing_support::ContentWorld {
    WatchedShop() { prefs->SetInt(keys::kCLevel, 6); }
    std::vector<std::string> Lines() {
        report.EndFrame();
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void Frame() {
        world.Step(0.01f);
        watch.AfterFrame();
    }

    // Declaration order matters: `report` is built on `out`, and `watch` on `world`, `report` and
    // `summary`, so each must exist first.
    std::ostringstream out;
    cli::PlayReport report{out, true};
    cli::PlaySummary summary;
    cli::ShopWatch watch{world, report, summary};
};

TEST(ShopWatchTest, AVisitShowsItsOpeningClaimsChangesOfPackAndWhereItLeadsTo) {
    WatchedShop t;
    // Owned before the shop opens, so pack 4 stands in the opening line's `owned` and gets no
    // claim line.
    t.prefs->SetInt(keys::RewardPack(4), 1);
    t.world.Scenes().LoadScene("Shop");
    t.Frame();
    // A claim makes a pack owned and the one in use; a select changes it back.
    t.prefs->SetInt(keys::RewardPack(2), 1);
    t.saved.Set(keys::kActivePack, 2);
    t.Frame();
    t.saved.Set(keys::kActivePack, 4);
    t.Frame();
    // Nothing changed since the last frame, so this one must add no line.
    t.Frame();
    t.world.Scenes().LoadScene(8);
    t.Frame();
    t.watch.Finish();
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{
                             R"({"kind":"shop","event":"open","number":7,"pack":0,"owned":[0,4]})",
                             R"({"kind":"shop","event":"claim","pack":2})",
                             R"({"kind":"shop","event":"select","pack":2,"from":0})",
                             R"({"kind":"shop","event":"select","pack":4,"from":2})",
                             R"({"kind":"shop","event":"leave","build_index":8})",
                         }));
    EXPECT_EQ(t.summary.shopVisits, 1);
    EXPECT_EQ(t.summary.packsClaimed, 1);
    EXPECT_EQ(t.summary.packChanges, 2);
    EXPECT_EQ(t.summary.packsOwned, 3);
}

TEST(ShopWatchTest, OutsideTheShopNothingIsShownAndTheStartingPackIsOwned) {
    WatchedShop t;
    t.world.Scenes().LoadScene(2);
    t.Frame();
    t.saved.Set(keys::kActivePack, 8);
    t.prefs->SetInt(keys::RewardPack(8), 1);
    t.Frame();
    t.watch.Finish();
    EXPECT_TRUE(t.Lines().empty());
    // Pack 0, which no key was set for, and pack 8.
    EXPECT_EQ(t.summary.packsOwned, 2);
}

}  // namespace

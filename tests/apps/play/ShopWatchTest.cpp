#include "apps/nearmiss/play/ShopWatch.h"

#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "game/shop/ShopUIController.h"
#include "game/state/ProgressKeys.h"
#include "support/ContentWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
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
        watch.PlayerMoved();
    }
    game::ShopUIController& Shop() {
        return *world.Objects().FindObjectOfType<game::ShopUIController>();
    }
    // A claim's grant as the ad manager makes it: owned, in use, then the shop's refresh.
    void Grant(int pack) {
        prefs->SetInt(keys::RewardPack(pack), 1);
        saved.Set(keys::kActivePack, pack);
        Shop().HandleChildrenNodes();
    }

    std::ostringstream out;
    cli::PlayReport report{out, true};
    cli::PlaySummary summary;
    cli::ShopWatch watch{world, report, summary};
    // As a run tells its watchers.
    engine::Connection loads = world.Scenes().sceneLoaded.ConnectScoped(
        [this](int buildIndex) { watch.SceneLoaded(buildIndex, std::nullopt); });
};

TEST(ShopWatchTest, AVisitShowsItsOpeningClaimsSelectionsAndWhereItLeadsTo) {
    WatchedShop t;
    t.prefs->SetInt(keys::RewardPack(4), 1);
    t.world.Scenes().LoadScene("Shop");
    t.Frame();
    t.Grant(2);
    t.Frame();
    // The scene's node 4 shows pack 4.
    t.Shop().HandleSelectButton(4);
    t.Frame();
    // Owned by other means, the pack in use stays.
    t.prefs->SetInt(keys::RewardPack(6), 1);
    t.Shop().HandleChildrenNodes();
    t.Frame();
    t.world.Scenes().LoadScene(8);
    t.Frame();
    t.watch.Closed();
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{
                             R"({"kind":"shop","event":"open","number":7,"pack":0,"owned":[0,4]})",
                             R"({"kind":"shop","event":"claim","pack":2,"in_use":true,"from":0})",
                             R"({"kind":"shop","event":"select","pack":4,"from":2})",
                             R"({"kind":"shop","event":"claim","pack":6,"in_use":false})",
                             R"({"kind":"shop","event":"leave","build_index":8})",
                         }));
    EXPECT_EQ(t.summary.shopVisits, 1);
    EXPECT_EQ(t.summary.packsClaimed, 2);
    EXPECT_EQ(t.summary.packChanges, 1);
    EXPECT_EQ(t.summary.packsOwned, 4);
}

// A claim's grant comes before the video's result is announced: its line
// waits for the frame's end, after the video's.
TEST(ShopWatchTest, AFramesClaimsAndSelectionsAreShownAfterItsOtherLines) {
    WatchedShop t;
    t.world.Scenes().LoadScene("Shop");
    t.Frame();
    t.Grant(3);
    t.report.Ad({"rewarded", "PackClaim", "Finished", "pack 3"});
    t.Frame();
    const std::vector<std::string> lines = t.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["kind"], "ad");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "claim");
}

// Stored values the game cannot read, or holds at the end of their range,
// are shown as it holds them, and the visit goes on.
TEST(ShopWatchTest, APackInUseThatIsNoWholeNumberAndTheLastLevelIndexAreShown) {
    WatchedShop t;
    t.prefs->SetInt(keys::kCLevel, std::numeric_limits<int>::max());
    t.saved.Set(keys::kActivePack, 2.5f);
    t.world.Scenes().LoadScene("Shop");
    t.Frame();
    t.Grant(3);
    t.Frame();
    EXPECT_EQ(t.Lines(),
              (std::vector<std::string>{
                  R"({"kind":"shop","event":"open","number":2147483647,"pack":null,"owned":[0]})",
                  R"({"kind":"shop","event":"claim","pack":3,"in_use":true,"from":null})",
              }));
}

TEST(ShopWatchTest, OutsideTheShopNothingIsShownAndTheStartingPackIsOwned) {
    WatchedShop t;
    t.world.Scenes().LoadScene(2);
    t.Frame();
    t.saved.Set(keys::kActivePack, 8);
    t.prefs->SetInt(keys::RewardPack(8), 1);
    t.Frame();
    t.watch.Closed();
    EXPECT_TRUE(t.Lines().empty());
    EXPECT_EQ(t.summary.packsOwned, 2);
}

}  // namespace

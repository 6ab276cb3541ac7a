#include "AdPlayed.h"

#include "engine/SceneManager.h"
#include "game/state/ProgressKeys.h"
#include "sim/Autopilot.h"
#include "support/RemoteDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
namespace keys = game::keys;

// A player who opens the shop at the first level, with every pack in shop
// order and one pack unlocked a level: at level index 4 positions 1 to 5 can
// be claimed, 6 to 8 are locked and 0 is in use.
struct ShopVisit : sim_testing::AdPlayed {
    ShopVisit(double claim, double select, std::uint64_t seed)
        : AdPlayed(Profile(claim, select), sim_testing::Dependable(), seed) {
        testing_support::SetRemote(
            world, {{"skinPackReorderv1.7", "0*1*2*3*4*5*6*7*8"}, {"packOfferInterval", "1"}});
        prefs->SetInt(keys::kCLevel, 4);
    }
    static sim::PlayerProfile Profile(double claim, double select) {
        sim::PlayerProfile profile = sim_testing::Never();
        profile.shopChance = 1;
        profile.packClaimChance = claim;
        profile.packSelectChance = select;
        return profile;
    }
    // The shop position the visit browsed to.
    int Browsed() const {
        const auto browse = Actions("shop browse ");
        return browse.empty() ? -1 : std::stoi(browse.front().substr(12));
    }
};

TEST(AutopilotShopTest, TheShopIsOpenedBrowsedAndLeftForTheLevelItWasOpenedFrom) {
    struct Case {
        const char* name;
        double claim, select;
        bool ownsAll;
        std::uint64_t seed;  // which position is browsed
        int browsed;
        bool claimed;
        int inUse;
    };
    const Case cases[] = {
        {"claims a pack it can", 1, 0, false, 3, 3, true, 3},
        {"cannot claim a locked pack", 1, 0, false, 1, 8, false, 0},
        {"selects a pack it owns", 0, 1, true, 1, 8, false, 8},
        {"only looks", 0, 0, false, 2, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopVisit t(c.claim, c.select, c.seed);
        if (c.ownsAll)
            for (int pack = 1; pack <= 8; ++pack) t.prefs->SetInt(keys::RewardPack(pack), 1);
        ASSERT_TRUE(t.UntilScene(t.world.Scenes().IndexOf("Shop")));
        EXPECT_THAT(t.Events(), Contains("shop_ButtonClick"));
        // Back to the level's own scene, which does not send the player again.
        ASSERT_TRUE(t.UntilScene(6));
        t.Play(3);
        EXPECT_EQ(t.pilot.Counts().shopVisits, 1);
        ASSERT_EQ(t.Browsed(), c.browsed);
        EXPECT_EQ(t.prefs->GetInt(keys::RewardPack(c.browsed)), c.ownsAll || c.claimed ? 1 : 0);
        EXPECT_EQ(t.pilot.Counts().packClaims, c.claimed ? 1 : 0);
        EXPECT_EQ(t.saved.ReadIntText(keys::kActivePack), c.inUse);
        EXPECT_THAT(t.Complaints(), IsEmpty());
    }
}

}  // namespace

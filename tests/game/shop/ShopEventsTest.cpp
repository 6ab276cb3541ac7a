#include "ShopWorld.h"

#include "engine/Connection.h"
#include "game/shop/ShopEvents.h"
#include "game/shop/ShopUIController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using game::ShopUIController;
using shop_testing::ShopWorld;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string PackText(const std::optional<int>& pack) {
    return pack ? std::to_string(*pack) : std::string("none");
}

// The shop of a ShopWorld and what it announced, as "claim 3 in use from 0"
// or "select 4 from 3".
struct AnnouncingShop : ShopWorld {
    AnnouncingShop() {
        claims = game::ShopEvents::Of(world).packClaimed.ConnectScoped(
            [this](const game::PackClaim& claim) {
                announced.push_back("claim " + std::to_string(claim.pack) +
                                    (claim.inUse ? " in use from " + PackText(claim.from) : ""));
            });
        selections = game::ShopEvents::Of(world).packSelected.ConnectScoped(
            [this](const game::PackSelection& selection) {
                announced.push_back("select " + std::to_string(selection.pack) + " from " +
                                    PackText(selection.from));
            });
    }
    // A claim's grant as the ad manager makes it: owned, in use, then the shop's refresh.
    void Grant(ShopUIController& shop, int pack) {
        prefs->SetInt("rewardPack" + std::to_string(pack), 1);
        saved.Set("ActivePack", pack);
        shop.HandleChildrenNodes();
    }

    std::vector<std::string> announced;
    engine::Connection claims;
    engine::Connection selections;
};

TEST(ShopEventsTest, ARefreshAnnouncesEachPackNewlyOwnedAndEachOtherChangeOfThePackInUse) {
    AnnouncingShop t;
    t.prefs->SetInt("rewardPack4", 1);
    ShopUIController& shop = t.Open();
    t.Grant(shop, 2);
    shop.HandleSelectButton(4);
    // The pack in use already: nothing changed.
    shop.HandleSelectButton(4);
    // Owned by other means, it is shown, and announced, at the next refresh.
    t.prefs->SetInt("rewardPack6", 1);
    EXPECT_EQ(t.announced.size(), 2u);
    shop.HandleChildrenNodes();
    EXPECT_THAT(t.announced, ElementsAre("claim 2 in use from 0", "select 4 from 2", "claim 6"));
}

TEST(ShopEventsTest, APackInUseThatIsNoWholeNumberIsNoneAndChangesNothingChosen) {
    AnnouncingShop t;
    t.saved.Set("ActivePack", 2.5f);
    ShopUIController& shop = t.Open();
    t.Grant(shop, 3);
    t.saved.Set("ActivePack", 0.5f);
    shop.HandleChildrenNodes();
    shop.HandleSelectButton(0);
    EXPECT_THAT(t.announced, ElementsAre("claim 3 in use from none", "select 0 from 3"));
}

TEST(ShopEventsTest, OpeningTheShopAnnouncesNothing) {
    AnnouncingShop t;
    t.prefs->SetInt("rewardPack5", 1);
    t.saved.Set("ActivePack", 5);
    t.Open();
    EXPECT_THAT(t.announced, IsEmpty());
}

}  // namespace

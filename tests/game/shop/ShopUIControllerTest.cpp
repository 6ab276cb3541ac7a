/*
 * Drives the shop controller in the scene ShopWorld builds and checks the sliding row, the
 * relabelling of nodes by the remote order, claim and select presses, and the return to a level.
 * Stores that the opening should read are filled before Open, which loads the shop and runs a
 * frame of no length. A press carries a position, the controller turns it into a pack number, and
 * that number ends up in the saved ActivePack or in the ad manager. Position and pack therefore
 * differ wherever an order is set.
 */
#include "ShopWorld.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneManager.h"
#include "game/ads/PembleAdManager.h"
#include "game/shop/NodeComponent.h"
#include "game/shop/ShopUIController.h"
#include "support/ExpectNear.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::NodeState;
using game::ShopUIController;
using shop_testing::ShopWorld;
using ::testing::ElementsAre;

// The key serves twice, as the name of the remote setting and as the text searched for in the log.
constexpr const char* kOrder = "skinPackReorderv1.7";

engine::Vector3 RowAt(ShopWorld& t) { return t.Shop().platformShifter->LocalPosition(); }

TEST(ShopUIControllerTest, TheRowRestsOnThePackInUseAndOnThePositionBrowsed) {
    ShopWorld t;
    t.saved.Set("ActivePack", 3);
    ShopUIController& shop = t.Open();
    // The pack in use and a browsed position have different spacings, 5.71 and 5.69. For 3 that is
    // 17.13 against 17.07, and the row moves to the negative of it. The tolerance of 0.03 is the
    // distance at which the row stops moving.
    EXPECT_FLOAT_EQ(shop.targetX, 3 * 5.71f);
    t.Run(3.0);
    EXPECT_NEAR(RowAt(t).x, -17.13f, 0.03f);

    shop.BrowsePack(3);
    t.Run(3.0);
    EXPECT_NEAR(RowAt(t).x, -17.07f, 0.03f);
    EXPECT_EQ(RowAt(t).y, 0);
    EXPECT_EQ(RowAt(t).z, 0);
}

TEST(ShopUIControllerTest, EachFrameTheRowCoversItsShareOfTheWayUnlessItIsClose) {
    struct Case {
        const char* what;
        engine::Vector3 from;
        float dt;
        engine::Vector3 expected;
    };
    // The target is (-10, 0, 0).
    const Case cases[] = {
        {"half the way at 0.1 s", {0, 0, 0}, 0.1f, {-5, 0, 0}},
        {"y and z are driven to 0", {-10, 2, -4}, 0.1f, {-10, 1, -2}},
        {"the whole way when 5 dt is 1", {0, 0, 0}, 0.2f, {-10, 0, 0}},
        {"never past it when 5 dt exceeds 1", {0, 0, 0}, 0.5f, {-10, 0, 0}},
        {"within 0.03 it stays", {-10.02f, 0.01f, 0.01f}, 0.1f, {-10.02f, 0.01f, 0.01f}},
        {"just past 0.03 it moves", {-10.03f, 0.03f, 0}, 0.1f, {-10.015f, 0.015f, 0}},
    };
    for (const Case& c : cases) {
        ShopWorld t;
        ShopUIController& shop = t.Open();
        // Target and start are set after opening, so that the single timed step below begins from
        // exactly these values.
        shop.targetX = 10;
        shop.platformShifter->SetLocalPosition(c.from);
        t.world.Step(c.dt);
        SCOPED_TRACE(c.what);
        testing_support::ExpectNear(RowAt(t), c.expected);
    }
}

TEST(ShopUIControllerTest, ThePlatformsTurnThreeDegreesASecondAboutTheirOwnUpAxis) {
    ShopWorld t;
    ShopUIController& shop = t.Open();
    shop.platforms[1]->SetLocalRotation(engine::Quaternion::Euler({90, 0, 0}));
    t.Run(2.0, 0.1f);
    EXPECT_NEAR(shop.platforms[0]->LocalEulerAngles().y, 6.0f, 1e-3f);
    // Multiplying the turn on the right applies it about the platform's own up axis; on the left
    // it would turn about the parent's. At a pitch of 90 degrees Euler angles are ambiguous, so
    // the directions of the rotated forward vectors are compared instead.
    const engine::Quaternion expected =
        engine::Quaternion::Euler({90, 0, 0}) * engine::Quaternion::Euler({0, 6, 0});
    const engine::Vector3 forward = shop.platforms[1]->LocalRotation() * engine::Vector3::Forward();
    const engine::Vector3 wanted = expected * engine::Vector3::Forward();
    EXPECT_NEAR(engine::Vector3::Distance(forward, wanted), 0, 1e-4f);
}

TEST(ShopUIControllerTest, TheOrderRelabelsTheNodesAndTheirPressesActOnTheirPack) {
    ShopWorld t;
    t.prefs->SetInt("cLevel", 12);
    // Six entries give packNo 6. Position 2 takes pack 3 and position 3 takes pack 5, while
    // positions 6 to 8 lie past the text.
    ShopUIController& shop = t.Open({{kOrder, "0*1*3*5*2*4"}});
    EXPECT_EQ(shop.packNo, 6);
    EXPECT_EQ(t.NameShown(2), "Truck");
    EXPECT_THAT(t.PicturesShown(2), ElementsAre("pack3_fill", "pack3_fill"));
    EXPECT_EQ(t.Node(2).no, 3);
    EXPECT_EQ(t.NameShown(3), "Muscle");
    // Node 0 and the positions past the text keep the scene's.
    EXPECT_EQ(t.NameShown(0), "scene 0");
    EXPECT_EQ(t.NameShown(6), "scene 6");
    EXPECT_EQ(t.Node(6).no, 6);
    EXPECT_EQ(t.Warnings(), 0);

    // The ad manager is created after the shop has opened, so the claim has to reach it at the
    // time of the press.
    auto& ads = t.world.CreateObject("Ads").AddComponent<game::PembleAdManager>();
    t.Control(2, "Claim").onClick.Invoke();
    EXPECT_EQ(ads.claimPackShop, 3);
    EXPECT_TRUE(ads.packSourceShop);
    EXPECT_EQ(ads.currentType, game::RewardType::PackClaim);

    // Past the text's end a node acts on the pack the scene gave it.
    t.Control(6, "Claim").onClick.Invoke();
    EXPECT_EQ(ads.claimPackShop, 6);

    t.Control(3, "Select").onClick.Invoke();
    EXPECT_EQ(t.ActivePack(), 5);
    EXPECT_EQ(t.Node(3).State(), NodeState::InUse);
    // The row heads for 5, the number of the pack now in use, and not for 3, the position pressed.
    EXPECT_FLOAT_EQ(shop.targetX, 5 * 5.71f);
}

TEST(ShopUIControllerTest, WithoutAnOrderTheNodesKeepTheScenesNumberingAndActOnIt) {
    ShopWorld t;
    ShopUIController& shop = t.Open();
    EXPECT_EQ(shop.packNo, 0);
    EXPECT_FALSE(shop.currentPackOrderString);
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(t.Node(p).no, p);
        EXPECT_EQ(t.NameShown(p), "scene " + std::to_string(p));
    }
    shop.HandleSelectButton(3);
    EXPECT_EQ(t.ActivePack(), 3);
    shop.HandleSelectButton(8);
    EXPECT_EQ(t.ActivePack(), 8);
    EXPECT_EQ(t.Node(8).State(), NodeState::InUse);
    EXPECT_EQ(t.Warnings(), 0);
    auto& ads = t.world.CreateObject("Ads").AddComponent<game::PembleAdManager>();
    shop.HandleClaimButton(3);
    EXPECT_EQ(ads.claimPackShop, 3);
}

TEST(ShopUIControllerTest, SelectingPositionEightMakesPackEightActiveWhateverTheOrderHolds) {
    ShopWorld t;
    // The order names positions 0 to 2 only and does not mention pack 8.
    ShopUIController& shop = t.Open({{kOrder, "0*2*1"}});
    shop.HandleSelectButton(8);
    EXPECT_EQ(t.ActivePack(), 8);
    EXPECT_FLOAT_EQ(shop.targetX, 8 * 5.71f);
}

TEST(ShopUIControllerTest, OpeningTheShopOwnsTheStartingPack) {
    // With pack 2 active, pack 0 is not in use, so its Owned state can come only from the reward
    // entry that the opening writes.
    for (int active : {0, 2}) {
        ShopWorld t;
        t.saved.Set("ActivePack", active);
        t.Open();
        EXPECT_EQ(t.prefs->GetInt("rewardPack0"), 1);
        EXPECT_EQ(t.Node(0).State(), active == 0 ? NodeState::InUse : NodeState::Owned);
    }
}

TEST(ShopUIControllerTest, ABrokenOrderIsLoggedOnceAndTheShopStaysUsable) {
    struct Case {
        const char* what;
        std::string order;
        int nodes;
        std::vector<std::string> names;  // of positions 1 to 3
    };
    // Gives 31 entries: 0, then 2 to 8 and 1 over and over. Positions 1 to 3 get packs 2, 3 and 4,
    // so the names below show that the entries before the limit still count.
    std::string tooMany = "0";
    for (int i = 1; i < 31; ++i) {
        tooMany += '*';
        tooMany += std::to_string(i % 8 + 1);
    }
    // A number that is no pack costs only its own entry: in "0*3*9*2" position 2 keeps the scene's
    // name and position 3 still becomes pack 2. A part that is no number rejects the whole text,
    // so even the valid 4 before it is not applied.
    const Case cases[] = {
        {"too many entries", tooMany, 9, {"Racing", "Truck", "Luxury"}},
        {"an entry that is no pack", "0*3*9*2", 9, {"Truck", "scene 2", "Racing"}},
        {"fewer nodes than entries", "0*4*4*4*4*4*4", 3, {"Luxury", "Luxury"}},
        {"an entry that is no number", "0*4*x*4", 9, {"scene 1", "scene 2", "scene 3"}},
        {"an empty text", "", 9, {"scene 1", "scene 2", "scene 3"}},
    };
    for (const Case& c : cases) {
        ShopWorld t(c.nodes);
        ShopUIController& shop = t.Open({{kOrder, c.order}});
        EXPECT_EQ(t.Warnings(), 1) << c.what;
        EXPECT_EQ(t.log->Count(kOrder), 1) << c.what;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(t.NameShown(static_cast<int>(i) + 1), c.names[i]) << c.what;

        // A node's presses act on the pack it shows (the video only for a pack a
        // claim can unlock); positions outside the table do nothing, and no
        // press passes a pack the game does not have.
        auto& ads = t.world.CreateObject("Ads").AddComponent<game::PembleAdManager>();
        // Both ends lie just outside the table, -1 below it and the capacity itself above it.
        for (int p = -1; p <= game::kPackOrderCapacity; ++p) {
            // Reset for every position, so that a pack left from the previous press cannot pass
            // for the result of this one.
            ads.claimPackShop = -1;
            shop.HandleClaimButton(p);
            shop.HandleSelectButton(p);
            if (p >= 0 && p < c.nodes) {
                const int shown = t.Node(p).no;
                EXPECT_EQ(ads.claimPackShop, game::IsClaimablePack(shown) ? shown : -1)
                    << c.what << " at " << p;
                // Position 8 selects pack 8 even when its node shows another one. In the long
                // order its entry is 8 % 8 + 1 = 1, so a claim there asks for pack 1 while a
                // select activates pack 8.
                EXPECT_EQ(t.ActivePack(), p == 8 ? 8 : shown) << c.what << " at " << p;
            } else if (p < 0 || p >= game::kPackOrderCapacity) {
                EXPECT_EQ(ads.claimPackShop, -1) << c.what << " at " << p;
            }
            EXPECT_TRUE(game::IsPackNumber(t.ActivePack())) << c.what << " at " << p;
        }
    }
}

TEST(ShopUIControllerTest, ASkippedEntryLeavesItsNodeActingOnTheScenesPack) {
    ShopWorld t;
    ShopUIController& shop = t.Open({{kOrder, "0*3*9*2"}});
    EXPECT_EQ(t.Node(2).no, 2);
    // The press must give 2, the scene's number, and neither the refused 9 nor the 2 that the
    // order holds for position 3, which the node's own state confirms.
    shop.HandleSelectButton(2);
    EXPECT_EQ(t.ActivePack(), 2);
    EXPECT_EQ(t.Node(2).State(), NodeState::InUse);
}

TEST(ShopUIControllerTest, LeavingLoadsTheCurrentLevelsSceneWithTheShopsOpeningLength) {
    struct Case {
        const char* ablevelno;
        int cLevel, rLevel;
        int scene, rLevelAfter;
    };
    // Under "0", levels 0 and 49 lead to scene cLevel + 2, that is 2 and 51, and rLevel stays 0.
    // Beyond that run the scene comes from a table and is stored in rLevel. A stored 7 is kept,
    // while 0, 1 and the shop's own index are replaced by the table's choice.
    const Case cases[] = {
        {"0", 0, 0, 2, 0},
        {"0", 49, 0, 51, 0},
        {"1", 0, 0, 44, 44},   // the opening run is empty under table B
        {"1", 0, 7, 7, 7},     // a scene already chosen stays
        {"1", 1, 1, 3, 3},     // levelNosB[1]
        {"0", 50, 1, 18, 18},  // levelNos[50]
        {"2", 0, 0, 2, 0},     // table B with the bound of table A
        {"2", 150, 0, 18, 18},
        // A stored choice of the shop itself would bring the player back to it.
        {"0", 150, ShopWorld::kShop, 18, 18},
    };
    for (const Case& c : cases) {
        ShopWorld t;
        t.prefs->SetInt("cLevel", c.cLevel);
        t.prefs->SetInt("rLevel", c.rLevel);
        ShopUIController& shop = t.Open({{"ablevelv1.7bc", c.ablevelno}});
        shop.ReturnToGame();
        // The active scene is read only after a further frame, which lets the requested load take
        // effect.
        t.world.Step(0);
        EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), c.scene) << c.ablevelno << " " << c.cLevel;
        EXPECT_EQ(t.prefs->GetInt("rLevel"), c.rLevelAfter) << c.ablevelno << " " << c.cLevel;
    }
}

TEST(ShopUIControllerTest, ScenesCallItsOperationsByNameWithThePositionAsText) {
    ShopWorld t;
    ShopUIController& shop = t.Open({{kOrder, "0*1*3"}});
    // Looks the operation up by name and passes the argument as text, the way a scene's button
    // binding does. The result is dereferenced at once, so the name must be registered.
    const auto call = [&](const char* operation, const char* argument) {
        (*t.world.Registry().FindOperation(shop, operation))(shop, argument);
    };
    call("BrowsePack", "4");
    EXPECT_FLOAT_EQ(shop.targetX, 4 * 5.69f);
    call("BrowsePack", "four");
    // Text that is no number leaves the previous target in place and is logged, rather than being
    // read as position 0.
    EXPECT_FLOAT_EQ(shop.targetX, 4 * 5.69f);
    EXPECT_EQ(t.log->Count("\"four\", which is no shop position"), 1);
    // Position 2 holds pack 3 in this order, so the text is taken as a position and not as a pack.
    call("HandleSelectButton", "2");
    EXPECT_EQ(t.ActivePack(), 3);

    call("TestForInput", "1");
    EXPECT_EQ(t.prefs->GetInt("rewardPack1"), 0);
    // Only the argument "0" grants anything here; "1" has just left the entry at 0. No frame is
    // stepped before the checks, so node 1 must show the grant at once.
    call("TestForInput", "0");
    EXPECT_EQ(t.prefs->GetInt("rewardPack1"), 1);
    EXPECT_EQ(t.prefs->GetInt("packAvailable2"), 1);
    EXPECT_EQ(t.Node(1).State(), NodeState::Owned);
}

}  // namespace

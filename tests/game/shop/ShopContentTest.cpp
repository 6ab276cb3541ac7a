/*
 * Loads the game's own build list and shop scene from the source tree and checks that the scene's
 * wiring fits the controller. ContentShop does the loading in its constructor, remote settings
 * first, so a test starts with the shop open and one frame run. One test compares the shop's lists
 * and the calls bound to its buttons; the other plays through browsing, selecting and leaving with
 * pointer clicks, so that layout, input and bindings are exercised together.
 */
#include "ShopWorld.h"

#include "engine/InputState.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/shop/NodeComponent.h"
#include "game/shop/ShopMarkers.h"
#include "game/shop/ShopUIController.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::ShopUIController;

// The game's build list with the shop opened by name, as a level's shop button would.
struct ContentShop : testing_support::GameWorld {
    explicit ContentShop(const testing_support::RemoteSettingList& remote = {}) {
        testing_support::SetRemote(world, remote);
        world.Scenes().LoadBuildList(NEARMISS_SOURCE_DIR "/content/build.json");
        world.Scenes().LoadScene("Shop");
        world.Step(0.01f);
    }
    ShopUIController& Shop() {
        return *world.Objects().FindWithTag("ShopUI")->GetComponent<ShopUIController>();
    }
    // Press and release each get a frame of their own, so the input is seen in both conditions.
    // The pointer goes to the centre of the target's graphic, so the target must have one and must
    // be on screen at the time.
    void Click(const engine::SceneObject& target) {
        world.Input().PressPointer(target.GetComponent<engine::Graphic>()->ScreenRect().Center());
        world.Step(0.01f);
        world.Input().ReleasePointer();
        world.Step(0.01f);
    }
    std::vector<std::string> Warnings() {
        std::vector<std::string> warnings;
        for (const engine::LogLine& line : log->Lines())
            if (line.level >= spdlog::level::warn) warnings.push_back(line.text);
        return warnings;
    }
};

// The one call a button makes, as "operation(argument)" on the shop's controller.
std::string BoundCall(const engine::SceneObject& object, const ShopUIController& shop) {
    const auto& calls = object.GetComponent<engine::Button>()->onClick.persistentCalls;
    if (calls.size() != 1) return std::to_string(calls.size()) + " calls";
    if (calls[0].target.Get() != &shop) return "another target";
    return calls[0].operation + "(" + calls[0].argument + ")";
}

TEST(ShopContentTest, TheShopSceneLoadsNineNodesWhoseButtonsCallTheShop) {
    ContentShop t;
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(t.Warnings().empty()) << t.Warnings().front();
    ShopUIController& shop = t.Shop();
    ASSERT_EQ(shop.nodes.size(), 9u);
    EXPECT_EQ(shop.platforms.size(), 9u);
    EXPECT_EQ(shop.shopCarImages.size(), 8u);
    ASSERT_TRUE(shop.platformShifter);
    for (std::size_t p = 0; p < 9; ++p) {
        const std::string position = std::to_string(p);
        ASSERT_TRUE(shop.nodes[p]) << p;
        const engine::SceneObject& node = shop.nodes[p]->Owner();
        const auto* component = node.GetComponent<game::NodeComponent>();
        ASSERT_TRUE(component) << p;
        EXPECT_TRUE(node.Transform().IsChildOf(shop.Owner().Transform())) << p;
        // The size is asserted, not just expected, because the entries are indexed below: 1 is the
        // claim button and 2 the select button.
        ASSERT_EQ(component->buttons.size(), 4u) << p;
        for (const auto& button : component->buttons) EXPECT_TRUE(button) << p;
        EXPECT_TRUE(component->lockedImage) << p;
        EXPECT_EQ(BoundCall(component->buttons[1]->Owner(), shop),
                  "HandleClaimButton(" + position + ")");
        EXPECT_EQ(BoundCall(component->buttons[2]->Owner(), shop),
                  "HandleSelectButton(" + position + ")");
        EXPECT_TRUE(component->buttons[1]->Owner().GetComponent<game::markers::ShopClaimButton>());
        EXPECT_NEAR(shop.platforms[p]->LocalPosition().x, 5.7f * static_cast<float>(p), 0.05f);
        EXPECT_EQ(BoundCall(*t.world.Objects().Find("Canvas/Browse/Pack" + position), shop),
                  "BrowsePack(" + position + ")");
    }
    const auto* exit = t.world.Objects().FindObjectOfType<game::markers::ShopExitButton>();
    ASSERT_TRUE(exit);
    EXPECT_EQ(BoundCall(exit->Owner(), shop), "ReturnToGame()");
}

TEST(ShopContentTest, APlayerBrowsesToAnOwnedPackSelectsItAndLeaves) {
    // The order the remote settings give.
    ContentShop t(testing_support::RemoteSettingList{{"skinPackReorderv1.7", "0*1*2*3*4*5*6*7*8"}});
    // The shop is open already, so the new ownership reaches the nodes only through the refresh
    // that follows.
    t.prefs->SetInt("rewardPack2", 1);
    t.Shop().HandleChildrenNodes();
    t.Click(*t.world.Objects().Find("Canvas/Browse/Pack2"));
    // The row slides over several frames. The select button can be hit only after it has brought
    // node 2 to the middle.
    t.Run(3.0);
    const auto& node = *t.Shop().nodes[2]->Owner().GetComponent<game::NodeComponent>();
    // The screen's middle.
    EXPECT_NEAR(node.Transform().Position().x, 45, 1);
    ASSERT_EQ(node.State(), game::NodeState::Owned);
    t.Click(node.buttons[2]->Owner());
    EXPECT_EQ(t.saved.GetInt("ActivePack"), 2);
    EXPECT_EQ(node.State(), game::NodeState::InUse);
    EXPECT_TRUE(t.Warnings().empty()) << t.Warnings().front();

    t.Click(t.world.Objects().FindObjectOfType<game::markers::ShopExitButton>()->Owner());
    // Leaving changes the scene, so one more frame is run before the active build index is read.
    t.world.Step(0.01f);
    EXPECT_EQ(t.world.Scenes().ActiveBuildIndex(), 2);
}

}  // namespace

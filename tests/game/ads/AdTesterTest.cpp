#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "support/GameWorld.h"

#include "game/ads/AdEvents.h"
#include "game/ads/PembleAdManager.h"
#include "game/state/ProgressKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::RewardType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace keys = game::keys;

// A test panel in a scene of its own; its buttons call it by name.
struct PanelWorld : testing_support::GameWorld {
    PanelWorld() {
        world.Scenes().AddScene({"Panel", {}, nlohmann::json::parse(R"({"objects": [
            {"name": "Panel", "components": [{"type": "AdTester"}]}]})")});
        world.Scenes().LoadScene(0);
        world.Step(0.0f);
        game::AdEvents::Of(world).rewardedRequested.Connect(
            [this](const game::RewardedRequest& request) { asked.push_back(request.type); });
    }

    void Press(const char* operation) { world.Objects().Find("Panel")->SendMessage(operation); }

    std::vector<RewardType> asked;
};

TEST(AdTesterTest, StartOfferAddsFiftyToTheMoneyReadAsTextWithoutAVideo) {
    PanelWorld t;
    t.saved.Set(keys::kMoney, 12.25f);
    t.Press("StartOffer");
    EXPECT_FLOAT_EQ(t.saved.GetFloat(keys::kMoney), 62.25f);
    EXPECT_TRUE(t.log->Contains("ad test: Money 62.25"));
    // A whole number stored by the graphs is read the same way and stored back as a float.
    t.saved.Set(keys::kMoney, 7);
    t.Press("StartOffer");
    EXPECT_EQ(t.saved.Get(keys::kMoney), platform::SavedValue(57.0f));
    EXPECT_THAT(t.asked, IsEmpty());
}

TEST(AdTesterTest, TheVideoButtonsAskTheAdManagerForIncomeAndForFiveHundredCash) {
    PanelWorld t;
    // Without an ad manager the presses are logged and go nowhere.
    t.Press("StartUpgradeLevel");
    t.Press("StartCashIncome");
    EXPECT_EQ(t.log->Count("ad test: no ad manager"), 2);
    EXPECT_THAT(t.asked, IsEmpty());

    auto& ads = t.world.CreateObject("Ads").AddComponent<game::PembleAdManager>();
    t.Press("StartUpgradeLevel");
    t.Press("StartCashIncome");
    EXPECT_THAT(t.asked, ElementsAre(RewardType::IncomeUpgrade, RewardType::CashReward));
    EXPECT_EQ(ads.moneyGain, 500);
}

}  // namespace

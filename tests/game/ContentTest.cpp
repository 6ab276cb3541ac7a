/*
 * Runs the game's real content through the engine to see that the data fits the code that reads
 * it. The first test boots the shipped scenes with the shipped settings, the second checks the
 * types of the saved variables, and the third looks up sprites and fonts by name. They fail when a
 * content file and the names or types used in code drift apart.
 */
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "support/GameWorld.h"
#include "support/LocalHttpServer.h"

#include "engine/resources/Resources.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/state/ProgressKeys.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

namespace keys = game::keys;

TEST(ContentTest, TheStartupSceneHoldsTheAnalyticsCoreWhichOutlivesIt) {
    // Holds the start-up's open request, as a slow network would.
    testing_support::LocalHttpServer service;
    // Declared after the server so that it is destroyed first, while the server it may still have
    // a request open to is there.
    testing_support::GameWorld t;
    *t.settings = game::BuildSettings::Load(NEARMISS_SOURCE_DIR "/content/settings.json",
                                            *t.world.Log("state"));
    // Has to be replaced before the scene loads, so that the core starts up against the local
    // server.
    t.settings->analyticsBaseUrl = service.Url("/hold");
    ASSERT_TRUE(t.world.Scenes().LoadBuildList(NEARMISS_SOURCE_DIR "/content/build.json"));
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.1f);
    VelmoraSDK::VelmoraCore* core = VelmoraSDK::VelmoraCore::Instance();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->Url("/v2/event"), service.Url("/hold/v2/event"));
    t.world.Scenes().LoadScene(1);
    t.world.Step(0.1f);
    // The same address as before the change of scene: the core was kept, not made again by the
    // second scene.
    EXPECT_EQ(VelmoraSDK::VelmoraCore::Instance(), core);
    // Lines below warning level are allowed, and a failure prints the text of the offending one.
    for (const engine::LogLine& line : t.log->Lines())
        EXPECT_LT(line.level, spdlog::level::warn) << line.text;
}

TEST(ContentTest, EverySavedVariableIsDeclaredWithTheTypeItsReadersNeed) {
    testing_support::GameWorld t;
    // Looser than isIntegral: any stored type but bool will do for these variables, while the next
    // group must hold an int.
    auto isNumber = [](const platform::SavedValue& v) { return !std::holds_alternative<bool>(v); };
    auto isIntegral = [](const platform::SavedValue& v) { return std::holds_alternative<int>(v); };
    auto isBool = [](const platform::SavedValue& v) { return std::holds_alternative<bool>(v); };
    for (auto name :
         {keys::kMoney, keys::kStartLevel, keys::kNonButtonStartLevel, keys::kCashLevel,
          keys::kNearLevel, keys::kCarOfferClaimed, keys::kRaceWinCount, keys::kRaceRestartCount}) {
        EXPECT_TRUE(isNumber(t.saved.Get(name))) << name;
    }
    for (auto name :
         {keys::kActivePack, keys::kPackOfferInterval, keys::kPackToProgress, keys::kIapNoads}) {
        EXPECT_TRUE(isIntegral(t.saved.Get(name))) << name;
    }
    for (auto name : {keys::kHaptic, keys::kSound, keys::kShowPackOffer, keys::kIncomeWatched,
                      keys::kLevelWatched, keys::kNearWatched}) {
        EXPECT_TRUE(isBool(t.saved.Get(name))) << name;
    }
    // One flag for each of nine packs, numbered from 0 to 8.
    for (int pack = 0; pack < 9; ++pack)
        EXPECT_TRUE(isBool(t.saved.Get(keys::PackActive(pack)))) << pack;
}

TEST(ContentTest, TheResourcesIndexNamesTheLoadersSpritesAndFonts) {
    testing_support::GameWorld t;
    auto& resources = engine::Resources::Of(t.world);
    for (auto sprite : {"velmora_roundbox", "velmora_arrow", "velmora_switch_on",
                        "velmora_switch_off", "velmora_switcher"}) {
        EXPECT_NE(resources.LoadSprite(sprite), nullptr) << sprite;
    }
    EXPECT_NE(resources.LoadFont("Roboto-Bold"), nullptr);
    EXPECT_NE(resources.LoadFont("Roboto-Regular"), nullptr);
    // Stricter than the start-up test: not even an informational line may be logged by these
    // lookups.
    EXPECT_TRUE(t.log->Lines().empty());
}

}  // namespace

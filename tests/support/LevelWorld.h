#pragma once

#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "support/GameWorld.h"

#include "engine/WorldInstance.h"
#include "game/level/AdRequests.h"
#include "game/level/UiHandler.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RemoteConfig.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// An ad manager that notes what it was asked.
struct RecordingAds : game::AdRequests, engine::Object {
    std::vector<std::string> asked;
    void showInterstitial() override { asked.push_back("showInterstitial"); }
    void showInterstitialRetry() override { asked.push_back("showInterstitialRetry"); }
    void showRewardedRestartRace() override { asked.push_back("showRewardedRestartRace"); }
    void showRewardedPackClaimShopEvent(int x) override {
        asked.push_back("showRewardedPackClaimShopEvent " + std::to_string(x));
    }
};

// A level scene as the game's content lays it out: the controller with its
// banner markers, a canvas with the start, play, win, lose and race screens
// (the start screen has a button on the "UI" layer at 0,0 to 50,50), and a
// main camera with a blur. Build index 0 is the start-up scene with the
// analytics core; every later index is this level.
struct LevelWorld : GameWorld {
    static constexpr int kScenes = 57;

    explicit LevelWorld(std::string culture = "en-US") : GameWorld(std::move(culture)) {
        engine::SceneEntry startup{"Startup", {}, nlohmann::json::parse(R"({"objects": [
            {"name": "Velmora", "components": [{"type": "VelmoraCore"}]}]})")};
        world.Scenes().AddScene(std::move(startup));
        for (int index = 1; index < kScenes; ++index)
            world.Scenes().AddScene({"Level " + std::to_string(index), {}, Level()});
        settings->lvl10 = "tok010";
        settings->lvl20 = "tok020";
    }
    ~LevelWorld() { engine::WorldInstance<game::AdRequests>::Release(world, ads); }

    static nlohmann::json Level() {
        return nlohmann::json::parse(R"({"objects": [
          {"name": "Main Camera", "tag": "MainCamera",
           "components": [{"type": "Camera"}, {"type": "Blur"}]},
          {"name": "Level", "components": [{"type": "UiHandler",
             "gamePlayUI": "Canvas/Play", "gameOverUI": "Canvas/Lose", "endLevelUI": "Canvas/Win",
             "gameStartUI": "Canvas/Start", "raceUI": "Canvas/RaceWin",
             "raceFailUI": "Canvas/RaceFail", "calculText": "Canvas/Win/Count",
             "levelText": "Canvas/Start/Title"}],
           "children": [
             {"name": "BannerBack", "active": false, "components": [{"type": "androidbox"}]},
             {"name": "NoAdsBack", "components": [{"type": "iosbox"}]}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
             {"name": "Start", "children": [
                {"name": "Title", "components": [{"type": "Text", "text": "LEVEL ?",
                   "raycastTarget": false}]},
                {"name": "Settings", "layer": "UI",
                 "components": [{"type": "Image", "rect": [0, 0, 50, 50]}, {"type": "Button"}]}]},
             {"name": "Play", "active": false},
             {"name": "Win", "active": false, "children": [
                {"name": "Count", "components": [{"type": "Text", "text": "+0"}]}]},
             {"name": "Lose", "active": false},
             {"name": "RaceWin", "active": false},
             {"name": "RaceFail", "active": false}]}]})");
    }

    // Loads the start-up scene once (the core stays), then the level scene of
    // level index `cLevel` in the opening run, and steps its first frame.
    game::UiHandler& Play(int cLevel) {
        prefs->SetInt(game::keys::kCLevel, cLevel);
        if (!VelmoraSDK::VelmoraCore::Instance()) {
            world.Scenes().LoadScene(0);
            world.Step(0.01f);
        }
        world.Scenes().LoadScene(cLevel + 2);
        world.Step(0.01f);
        return *game::UiHandler::Instance();
    }
    void UseAdManager() { engine::WorldInstance<game::AdRequests>::Claim(world, ads, ads); }

    // The events queued to the analytics core, as "type level" texts.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const auto& request : VelmoraSDK::VelmoraCore::Instance()->Queue()) {
            const auto record = nlohmann::json::parse(request.data);
            events.push_back(record["type"].get<std::string>() + " " +
                             std::to_string(record["level"].get<int>()));
        }
        return events;
    }
    nlohmann::json LastEvent() const {
        return nlohmann::json::parse(VelmoraSDK::VelmoraCore::Instance()->Queue().back().data);
    }
    // By a path from a root that is active ("Canvas/Win"); the rest of it may be inactive.
    engine::SceneObject& Object(std::string_view path) {
        const auto slash = path.find('/');
        engine::SceneObject* root = world.Objects().Find(path.substr(0, slash));
        if (slash == std::string_view::npos) return *root;
        return root->Transform().Find(path.substr(slash + 1))->Owner();
    }
    int Pref(std::string_view key) const { return prefs->GetInt(key); }

    RecordingAds ads;
};

}  // namespace testing_support

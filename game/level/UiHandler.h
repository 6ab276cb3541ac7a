#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/level/AnalyticsHook.h"
#include "game/level/LevelEvents.h"
#include "game/level/RewardedPlacements.h"
#include "game/services/analytics/Params.h"
#include "game/state/LevelSequence.h"

#include <spdlog/logger.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class AdRequests;
class Blur;

// The level controller's analytics hooks: those of the rewarded videos'
// placements, asking and paid, then the screens' own.
inline constexpr auto kAnalyticsHooks = [] {
    constexpr auto own = std::to_array<AnalyticsHook>({
        {"inc_incomeClick", "inc_IncomeClick"},
        {"inc_incomeSuccess", "inc_IncomeSuccess"},
        {"inc_nearClick", "inc_NearClick"},
        {"inc_nearSuccess", "inc_NearSuccess"},
        {"inc_levelClick", "inc_LevelClick"},
        {"inc_levelSuccess", "inc_LecelSuccess"},
        {"bool_soundOn", "bool_SoundOn"},
        {"bool_soundOff", "bool_SoundOff"},
        {"bool_hapticOn", "bool_HapticOn"},
        {"bool_hapticOff", "bool_HapticOff"},
        {"shop_ButtonClick", "shop_ButtonClick"},
        {"shop_Opened", "shop_Opened"},
        {"shop_Pack1Click", "shop_Pack1Click"},
        {"shop_Pack2Click", "shop_Pack2Click"},
        {"bonusRoad_Enter", "bonusRoad_Enter"},
        {"bonusRoad_Crash", "bonusRoad_Crash"},
    });
    std::array<AnalyticsHook, 2 * kRewardedPlacements.size() + own.size()> hooks{};
    std::size_t next = 0;
    for (const RewardedPlacement& placement : kRewardedPlacements) {
        hooks[next++] = placement.asked.hook;
        hooks[next++] = placement.paid.hook;
    }
    for (const AnalyticsHook& hook : own) hooks[next++] = hook;
    return hooks;
}();

// Runs one level: the start screen until the first touch outside the
// interface, the play, win and lose screens, race outcomes, the level's
// analytics and attribution, the advance of the progress and the way to the
// next scene. One per level scene; `Instance` names the current scene's.
class UiHandler : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<UiHandler>& type);

    // The registered controller of the current world, or none.
    static UiHandler* Instance();

    engine::Ref<engine::SceneObject> gamePlayUI;
    engine::Ref<engine::SceneObject> gameOverUI;
    engine::Ref<engine::SceneObject> endLevelUI;
    engine::Ref<engine::SceneObject> gameStartUI;
    engine::Ref<engine::SceneObject> raceUI;
    engine::Ref<engine::SceneObject> raceFailUI;
    engine::Ref<engine::Text> calculText;
    // The main camera's blur, once found.
    engine::Ref<Blur> blur;
    engine::Ref<engine::Text> levelText;
    int levelCount = kLevelCount;
    int levelCountB = 3;
    bool isGameStarted = false;
    bool isGameEnded = false;
    int interstitialStartLevel = 2;
    // Read when created and kept; nothing here acts on them.
    int iosReviewLevel = 0;
    std::optional<std::string> skinPackReorder;
    int calculation = 0;
    // The money earned in this level, written by the level script.
    int score = 0;
    int ablevelno = 0;
    LevelTable levelNos = kLevelNos;
    LevelTable levelNosB = kLevelNosB;
    std::string rewardString;
    int rewardNo = 0;
    // Attribution tokens of the milestones; the build settings give them.
    std::string lvl10;
    std::string lvl20;
    std::string lvl30;
    std::string lvl40;
    std::string lvl50;

    void Awake() override;
    void Start() override;
    void Update() override;

    void StartGameButton();
    void GameOver();
    void LevelFinish();
    void RaceFinish();
    void PopRaceFail();
    void RaceFailRetry();
    void RaceFailSkip();
    void PopRaceWin();
    void NextLevelButton();
    void ShowInterstitialButton();
    void ShowInterstitialButtonRestart();
    void NextLevel();
    void RestartLevelButton();
    void PopWinCanvas();
    void PopLoseCanvas();
    void DisableBannerBackgrounds();
    engine::Routine CountCalculation();

    // Whether the primary pointer is over an object on the "UI" layer, by the
    // current event system's raycast.
    static bool IsPointerOverUIElement();
    // Whether one of these hits lies on the "UI" layer.
    static bool IsPointerOverUIElement(const std::vector<engine::RaycastResult>& results);

    LevelRouting Routing() const {
        return {levelCount, levelCountB, ablevelno, levelNos, levelNosB};
    }

private:
    // "cLevel" read as 0 or more.
    int LevelIndex() const;
    // "cLevel" + 1, as every text and record shows it.
    int LevelNumber() const;
    VelmoraSDK::Params CashParams() const;
    // Reports the completion and clears the attempts; the level index it left.
    int CompleteLevel();
    // The milestone of level index c, then the advance from it.
    void LeaveLevel(int c);
    void SendMilestone(int c);
    void Announce(LevelOutcome outcome, int c, std::string granted = {});
    // Keeps the race's rewarded restarts for its announcement; its end starts them again.
    void NoteRaceRestarts(bool reset);
    void ShowBannerLayout(bool noAds);
    // The operation registered for kAnalyticsHooks[I].
    template <std::size_t I>
    void SendHook();
    // Through the ad manager once the interstitial gate is open, else directly.
    void GoOn(void (AdRequests::*throughAd)(), void (UiHandler::*direct)());

    std::shared_ptr<spdlog::logger> log_;
    // Set by the first advance of this level; a second one would skip a level.
    bool advanced_ = false;
    // The level ended by a race loss, which only the fail panel's skip leaves.
    bool raceLost_ = false;
    // The rewarded restarts of the race that ended, for its announcement.
    int raceRestarts_ = 0;
};

}  // namespace game

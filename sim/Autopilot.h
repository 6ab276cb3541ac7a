#pragma once

#include "engine/Math.h"
#include "engine/RecentRecords.h"
#include "engine/Ref.h"
#include "sim/Absence.h"
#include "sim/PlayerProfile.h"

#include <spdlog/logger.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace engine {
class Button;
}

namespace game {
class ShopUIController;
class UiHandler;
}  // namespace game

namespace VelmoraSDK {
class VelmoraUI;
}

namespace sim {

// One thing the autopilot did, when it did it.
struct AutopilotAction {
    std::uint64_t frame = 0;
    double time = 0;
    // "outcome fail", "touch 40.5,77.25", "click \"Canvas/Win/Next\" ShowInterstitialButton",
    // "call RaceFailSkip" (a fallback past the screen), "start" (the same for the touch),
    // "consent \"switch\"", "consent \"play\"", "call AcceptGDPR".
    std::string what;
    friend bool operator==(const AutopilotAction&, const AutopilotAction&) = default;
};

struct AutopilotCounts {
    // Level controllers met, restarts included.
    int levels = 0;
    int finishes = 0;
    int fails = 0;
    int raceWins = 0;
    int raceLosses = 0;
    int videosTried = 0;
    // Operations called without their button, because it was missing or did nothing.
    int directCalls = 0;
    int shopVisits = 0;
    int packClaims = 0;
    int packSelects = 0;
    // Times the player left the game between levels and came back.
    int absences = 0;
};

// Plays the game through its screens as a person would, with its own
// generator so that the game's draws are the same with or without it. For
// each level controller it meets it picks the outcome the profile makes
// likely and hands it to the level script, touches the screen outside the
// interface after a pause, and presses each end screen's button after
// another, or asks for a rewarded video there by the profile's chances; it
// waits out ads and closes an interstitial once its length has passed. On the consent screen it
// turns each switch on and presses PLAY, as a person who agrees would. The host calls AfterFrame
// after every Step, with the world alive.
//
// A time away between levels is the host's to spend (`away`); without one the
// autopilot spends it on the world itself (SpendAbsence).
class Autopilot {
public:
    using Away = std::function<void(const Absence&)>;

    Autopilot(engine::Engine& world, PlayerProfile profile, std::uint64_t seed, Away away = {});
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    void AfterFrame();

    const PlayerProfile& Profile() const { return profile_; }
    // The latest actions (the world's record limit), oldest first.
    const engine::RecentRecords<AutopilotAction>& Actions() const { return actions_; }
    const AutopilotCounts& Counts() const { return counts_; }

private:
    enum class Phase { Touch, Touching, StartPress, Playing, Button, Pressing, Watching, Stuck };
    // A shop visit: browse to a pack, claim or select it or neither, leave.
    enum class ShopStep { Browse, Act, Leave, Left };

    void BeginLevel(game::UiHandler& level);
    // By the profile's chance, a time away, and by another a notification
    // that brings the player back when the player allowed them.
    void MaybeLeave();
    void WaitForTouch(game::UiHandler& level);
    void EndTouch(game::UiHandler& level);
    void WatchForEndScreen(game::UiHandler& level);
    // Picks the screen's plain operation or, by `chance`, its video with the plain one to fall back
    // on.
    void AnswerScreen(engine::SceneObject& screen, std::string_view operation,
                      std::string_view video, double chance);
    // Presses an upgrade video's button on the start screen, by the profile's chance.
    bool AskForUpgrade(game::UiHandler& level);
    // After an interstitial, presses the no-ads button by the profile's
    // chance, and by another cancels in the store's dialog.
    bool BuyNoAds();
    // Presses the start screen's shop button by the profile's chance, at most once per level.
    bool OpenShop(game::UiHandler& level);
    // True while the shop is the scene: browses, claims or selects, and leaves.
    bool VisitShop();
    void BeginShopVisit(game::ShopUIController& shop);
    void ShopAct(game::ShopUIController& shop);
    // Presses the active button whose click calls `operation` with `argument`; false when none.
    bool PressBound(std::string_view operation, std::string_view argument);
    // True while an ad is on the screen: nothing else is pressed, and an
    // interstitial is closed once its length has passed.
    bool WatchAd();
    void PressButton(game::UiHandler& level);
    void CheckResponse(game::UiHandler& level);
    void CallDirectly(game::UiHandler& level);
    void StartDirectly(game::UiHandler& level);
    void AwaitResponse();
    // Taps the next switch that is off, then PLAY; false while no consent screen is up.
    bool AnswerConsent();

    std::optional<engine::Vector2> PointOffInterface();
    // Where to press the active button of the screen whose click calls `operation_`:
    // the centre of its graphic, when nothing else lies on top there.
    std::optional<engine::Vector2> ButtonCentre(const engine::SceneObject& screen) const;
    // The same among `buttons`, for `operation` with `argument` when one is given.
    std::optional<engine::Vector2> BoundPoint(const std::vector<engine::Button*>& buttons,
                                              std::string_view operation,
                                              std::optional<std::string_view> argument) const;
    // The centre of a graphic of `target` that a press there would reach.
    std::optional<engine::Vector2> PressPoint(const engine::SceneObject& target) const;
    bool ScreenUp() const;

    // [0, 1), the same for a seed with every standard library.
    double Uniform();
    double Pause(double min, double max) { return min + Uniform() * (max - min); }
    double Now() const;
    void Press(engine::Vector2 point);
    void Release();
    void Record(std::string what);
    void WarnOnce(const std::string& key, const std::string& line);

    engine::Engine& world_;
    PlayerProfile profile_;
    std::mt19937_64 random_;
    Away away_;
    std::shared_ptr<spdlog::logger> log_;
    engine::RecentRecords<AutopilotAction> actions_;
    AutopilotCounts counts_;
    std::set<std::string, std::less<>> warned_;

    engine::Ref<game::UiHandler> level_;
    Phase phase_ = Phase::Playing;
    double due_ = 0;
    int touches_ = 0;
    bool holding_ = false;
    // The end screen being answered and the operation its button should call.
    engine::Ref<engine::SceneObject> screen_;
    std::string operation_;
    // What the screen goes on with when the video asked for never shows.
    std::string fallback_;
    bool calledDirectly_ = false;
    // The level index whose start screen was last considered for an upgrade video.
    std::optional<int> upgradeAskedAt_;
    bool watching_ = false;
    bool sawInterstitial_ = false;
    // When the consent screen's next tap is due; none until the screen is seen.
    std::optional<double> consentDue_;
    // The loader that may show the consent screen comes with a scene: it is
    // looked for once a load (`loaderLoad_`), not every frame.
    engine::Ref<VelmoraSDK::VelmoraUI> loader_;
    int loaderLoad_ = -1;
    // The level index whose start screen was last considered for the shop.
    std::optional<int> shopAskedAt_;
    engine::Ref<game::ShopUIController> shop_;
    ShopStep shopStep_ = ShopStep::Browse;
    // The shop position browsed to.
    int browsed_ = 0;
};

}  // namespace sim

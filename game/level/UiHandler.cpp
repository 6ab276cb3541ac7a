/*
 * Runs a level from the first press to the next scene load. Awake claims the world's instance and
 * reads settings, Start fixes the race reward rung, and Update waits for a press outside the UI.
 * The first ending comes through GameOver, LevelFinish, RaceFinish or PopRaceFail, guarded by
 * isGameEnded, and is announced on LevelEvents. Won levels advance the saved index before their
 * panel shows, and advanced_ keeps later buttons from advancing it again. Loading is a separate
 * step that follows whatever index is saved.
 */
#include "game/level/UiHandler.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/InputState.h"
#include "engine/LayerTable.h"
#include "engine/Log.h"
#include "engine/SaturatingCast.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "engine/WorldInstance.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/level/AdRequests.h"
#include "game/level/BannerMarkers.h"
#include "game/level/Blur.h"
#include "game/level/LevelEvents.h"
#include "game/services/analytics/Velmora.h"
#include "game/state/BuildSettings.h"
#include "game/state/LevelIndex.h"
#include "game/state/ProgressKeys.h"
#include "game/state/RaceRewardSchedule.h"
#include "game/state/RemoteConfig.h"
#include "game/state/RemoteSettings.h"
#include "game/state/SaturatingAdd.h"
#include "game/state/Stores.h"
#include "platform/Attribution.h"

#include <algorithm>
#include <array>
#include <utility>

namespace game {

namespace {

// Said once per run, not once per level.
struct NoAdManagerWarned {
    bool warned = false;
};

void WarnNoAdManager(engine::Engine& world, spdlog::logger& log) {
    auto& said = world.Services().GetOrCreate<NoAdManagerWarned>();
    if (said.warned) return;
    said.warned = true;
    log.warn(
        "no ad manager: levels load without interstitials and races cannot be restarted by a "
        "video");
}

// The level indices whose leaving sends an attribution milestone, and the
// member holding its token.
struct Milestone {
    int levelIndex;
    std::string UiHandler::*token;
};

// Indices count from zero, so index 9 goes with lvl10.
constexpr auto kMilestones = std::to_array<Milestone>({
    {9, &UiHandler::lvl10},
    {19, &UiHandler::lvl20},
    {29, &UiHandler::lvl30},
    {39, &UiHandler::lvl40},
    {49, &UiHandler::lvl50},
});

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* target = object.Get()) target->SetActive(active);
}

// Null when there is no main camera or it carries no Blur; callers treat both as nothing to do.
Blur* MainCameraBlur(engine::Engine& world) {
    engine::Camera* camera = engine::Camera::Main(world);
    return camera ? camera->Owner().GetComponent<Blur>() : nullptr;
}

}  // namespace

// One instance per row of kAnalyticsHooks, which gives every hook a member function of its own to
// register although they differ only in the event sent.
template <std::size_t I>
void UiHandler::SendHook() {
    VelmoraSDK::Velmora::Event(kAnalyticsHooks[I].event, LevelNumber());
}

void UiHandler::Describe(engine::ComponentTypeBuilder<UiHandler>& type) {
    type.Field("gamePlayUI", &UiHandler::gamePlayUI)
        .Field("gameOverUI", &UiHandler::gameOverUI)
        .Field("endLevelUI", &UiHandler::endLevelUI)
        .Field("gameStartUI", &UiHandler::gameStartUI)
        .Field("raceUI", &UiHandler::raceUI)
        .Field("raceFailUI", &UiHandler::raceFailUI)
        .Field("calculText", &UiHandler::calculText)
        .Field("levelText", &UiHandler::levelText)
        .Field("levelCount", &UiHandler::levelCount)
        .Field("levelCountB", &UiHandler::levelCountB)
        .Field("levelNos", &UiHandler::levelNos)
        .Field("levelNosB", &UiHandler::levelNosB)
        .Field("score", &UiHandler::score)
        .Operation("StartGameButton", &UiHandler::StartGameButton)
        .Operation("GameOver", &UiHandler::GameOver)
        .Operation("LevelFinish", &UiHandler::LevelFinish)
        .Operation("RaceFinish", &UiHandler::RaceFinish)
        .Operation("PopRaceFail", &UiHandler::PopRaceFail)
        .Operation("RaceFailRetry", &UiHandler::RaceFailRetry)
        .Operation("RaceFailSkip", &UiHandler::RaceFailSkip)
        .Operation("PopRaceWin", &UiHandler::PopRaceWin)
        .Operation("NextLevelButton", &UiHandler::NextLevelButton)
        .Operation("ShowInterstitialButton", &UiHandler::ShowInterstitialButton)
        .Operation("ShowInterstitialButtonRestart", &UiHandler::ShowInterstitialButtonRestart)
        .Operation("NextLevel", &UiHandler::NextLevel)
        .Operation("RestartLevelButton", &UiHandler::RestartLevelButton)
        .Operation("PopWinCanvas", &UiHandler::PopWinCanvas)
        .Operation("PopLoseCanvas", &UiHandler::PopLoseCanvas)
        .Operation("DisableBannerBackgrounds", &UiHandler::DisableBannerBackgrounds);
    // Expands to one Operation call per hook, so a new row in kAnalyticsHooks is registered
    // without a change here.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (type.Operation(std::string(kAnalyticsHooks[I].operation), &UiHandler::SendHook<I>), ...);
    }
    (std::make_index_sequence<kAnalyticsHooks.size()>());
}

UiHandler* UiHandler::Instance() { return engine::WorldInstance<UiHandler>::Instance(); }

// A controller that loses the claim returns before log_ is set. Other methods dereference log_, so
// they rely on this having run to its end.
void UiHandler::Awake() {
    // A controller of an unloaded scene is gone, and its handle with it.
    if (!engine::WorldInstance<UiHandler>::ClaimOrRemove(*this, engine::InstanceLife::Scene))
        return;
    log_ = World().Log("level");
    Stores stores = Stores::Of(World());
    const auto& config = VelmoraSDK::RemoteConfig::Of(World());
    interstitialStartLevel = remote::kFirstInterstitialLevel.Read(config, stores.culture);
    iosReviewLevel = remote::kIosReviewLevel.Read(config, stores.culture);
    skinPackReorder = remote::kSkinPackReorder.Read(config, stores.culture);
    // Without build settings the tokens keep the values they already have.
    if (const auto* settings = World().Services().Find<BuildSettings>()) {
        lvl10 = settings->lvl10;
        lvl20 = settings->lvl20;
        lvl30 = settings->lvl30;
        lvl40 = settings->lvl40;
        lvl50 = settings->lvl50;
    }
    if (stores.saved.GetInt(keys::kIapNoads) != 0) {
        DisableBannerBackgrounds();
    } else {
        ShowBannerLayout(false);
    }
}

void UiHandler::Start() {
    Stores stores = Stores::Of(World());
    if (engine::Text* title = levelText.Get())
        title->text = "LEVEL " + std::to_string(LevelNumber());
    const auto& config = VelmoraSDK::RemoteConfig::Of(World());
    ablevelno = remote::kAbLevel.Read(config, stores.culture);
    // The win count is taken once and held in rewardNo for the whole level. RaceFinish raises the
    // saved count before it announces, yet the announcement still names the rung the race was run
    // for.
    rewardNo = TakeWinCountAtLevelStart(stores, LevelIndex());
    rewardString = ScheduleInUse(config, stores.culture, rewardString);
    if (Blur* found = MainCameraBlur(World())) {
        blur = found;
        found->enabled = false;
    }
}

void UiHandler::Update() {
    // Polling stops for good once play has begun, so the blur that a win panel switches on later
    // is left alone.
    if (isGameStarted) return;
    if (World().Input().GetMouseButton(0) && !IsPointerOverUIElement()) StartGameButton();
    // A level can end without having been started; switching the blur off here would then undo the
    // one its panel has turned on.
    if (isGameEnded) return;
    if (Blur* found = MainCameraBlur(World())) {
        blur = found;
        found->enabled = false;
    }
}

int UiHandler::LevelIndex() const { return ReadLevelIndex(Stores::Of(World()).prefs, log_.get()); }

int UiHandler::LevelNumber() const { return game::LevelNumber(LevelIndex(), log_.get()); }

// Reads the money at the moment of the call, so whether a reward is paid before or after decides
// the amount reported.
VelmoraSDK::Params UiHandler::CashParams() const {
    return VelmoraSDK::Params::New().Set("cash", MoneyText(Stores::Of(World())));
}

void UiHandler::StartGameButton() {
    // A start after the end would reopen the level for a second outcome.
    if (isGameStarted || isGameEnded) return;
    VelmoraSDK::Velmora::LevelStarted(LevelNumber(), CashParams());
    isGameStarted = true;
    isGameEnded = false;
    SetActive(gameStartUI, false);
    SetActive(gamePlayUI, true);
}

// Static, so it works on the current engine rather than on a controller's own world.
bool UiHandler::IsPointerOverUIElement() {
    engine::Engine& world = engine::Engine::Current();
    return IsPointerOverUIElement(world.Events().RaycastAll(world.Input().MousePosition()));
}

bool UiHandler::IsPointerOverUIElement(const std::vector<engine::RaycastResult>& results) {
    const int uiLayer = engine::Engine::Current().Layers().NameToLayer("UI");
    return std::any_of(results.begin(), results.end(),
                       [&](const engine::RaycastResult& hit) { return hit.layer == uiLayer; });
}

// The saved level index stays where it is, so the next load replays this level. The attempt count
// stops at the largest int instead of overflowing.
void UiHandler::GameOver() {
    if (isGameEnded) return;
    isGameEnded = true;
    SetActive(gamePlayUI, false);
    VelmoraSDK::Velmora::LevelFailed(LevelNumber());
    auto& prefs = Stores::Of(World()).prefs;
    prefs.SetInt(keys::kAttempt,
                 SaturatingAdd(prefs.GetInt(keys::kAttempt), 1, keys::kAttempt, log_.get()));
    Announce(LevelOutcome::Failed, LevelIndex());
    Invoke("PopLoseCanvas", 1.0f);
}

// Returns the index read before any advance. Callers keep it for the milestone, the reward and the
// announcement, since reading the index again after LeaveLevel would give the new level.
int UiHandler::CompleteLevel() {
    VelmoraSDK::Velmora::LevelCompleted(LevelNumber(), CashParams());
    const int c = LevelIndex();
    Stores::Of(World()).prefs.SetInt(keys::kAttempt, 0);
    return c;
}

// Takes the index of the level being left, not the one to come. It only moves the saved index on;
// loading the scene is up to NextLevel.
void UiHandler::LeaveLevel(int c) {
    SendMilestone(c);
    Routing().Advance(Stores::Of(World()).prefs, c, log_.get());
    advanced_ = true;
}

// The order matters: the index is read, then advanced, and the ending goes out with the earlier
// value. The panel follows half a second later, when the advance is already saved.
void UiHandler::LevelFinish() {
    if (isGameEnded) return;
    isGameEnded = true;
    const int c = CompleteLevel();
    LeaveLevel(c);
    Announce(LevelOutcome::Completed, c);
    Invoke("PopWinCanvas", 0.5f);
}

void UiHandler::Announce(LevelOutcome outcome, int c, std::string granted) {
    LevelEnding ending;
    ending.levelIndex = c;
    ending.buildIndex = World().Scenes().ActiveBuildIndex();
    ending.outcome = outcome;
    ending.score = score;
    ending.granted = std::move(granted);
    // Only race outcomes carry a rung and restarts, so NoteRaceRestarts has to run before a race
    // is announced.
    if (outcome != LevelOutcome::Completed && outcome != LevelOutcome::Failed) {
        ending.rung = LookupRung(rewardString, rewardNo, c);
        ending.restarts = raceRestarts_;
    }
    LevelEvents::Of(World()).ended.Emit(ending);
}

// Leaving index 9 sends the lvl10 token, while leaving index 10 matches no row and sends nothing.
// An empty token is passed over silently; a missing attribution service is logged.
void UiHandler::SendMilestone(int c) {
    const auto milestone =
        std::find_if(kMilestones.begin(), kMilestones.end(),
                     [c](const Milestone& each) { return each.levelIndex == c; });
    if (milestone == kMilestones.end()) return;
    const std::string& token = this->*milestone->token;
    if (token.empty()) return;
    if (auto* attribution = World().Services().Find<platform::Attribution>()) {
        attribution->TrackEvent(token);
    } else {
        log_->warn("the milestone of level {} is not sent: this host has no attribution service",
                   c + 1);
    }
}

// Moves on from a level that was not completed, without loading anything itself.
void UiHandler::NextLevelButton() {
    // Once per level, and not after a completion, which has advanced already.
    if (advanced_) return;
    LeaveLevel(LevelIndex());
}

void UiHandler::ShowInterstitialButton() {
    GoOn(&AdRequests::showInterstitial, &UiHandler::NextLevel);
}

void UiHandler::ShowInterstitialButtonRestart() {
    GoOn(&AdRequests::showInterstitialRetry, &UiHandler::RestartLevelButton);
}

// The setting counts levels from 1 and the index from 0, hence the subtraction: a first
// interstitial level of 5 gives a gate of 4, so index 3 loads directly and index 4 asks the ad
// manager. Once asked, the ad manager does the loading, and doing it here too would load twice.
// With no ad manager the direct way is taken, so the player is never stuck.
void UiHandler::GoOn(void (AdRequests::*throughAd)(), void (UiHandler::*direct)()) {
    const int gate =
        SaturatingAdd(interstitialStartLevel, -1, remote::kFirstInterstitialLevel.key, log_.get());
    if (LevelIndex() >= gate) {
        if (AdRequests* ads = engine::WorldInstance<AdRequests>::Instance()) {
            (ads->*throughAd)();
            return;
        }
        WarnNoAdManager(World(), *log_);
    }
    (this->*direct)();
}

// Loads the scene for the saved index, whichever way that index came about, so it serves both
// going on and replaying.
void UiHandler::NextLevel() {
    World().Scenes().LoadScene(Routing().SceneOfCurrentLevel(Stores::Of(World()).prefs,
                                                             World().Scenes().SceneCount(), *log_));
}

// The same load is a replay as long as the index has not been advanced, as after GameOver.
void UiHandler::RestartLevelButton() { NextLevel(); }

void UiHandler::RaceFinish() {
    if (isGameEnded) return;
    isGameEnded = true;
    // The money reported is the money before the reward.
    const int c = CompleteLevel();
    Stores stores = Stores::Of(World());
    // Looked up with the same schedule, win count and index that Announce uses, so the reward paid
    // and the rung announced agree.
    const RungLookup rung = LookupRung(rewardString, rewardNo, c);
    std::string granted;
    if (auto grant = GrantOf(rung, stores.culture, *log_)) {
        ApplyGrant(*grant, stores, *log_);
        granted = rung.entry.value_or(std::string());
    }
    LeaveLevel(c);
    // Counts towards the rung of a later level; this one keeps its rewardNo.
    AddToFloatText(stores.saved, keys::kRaceWinCount, 1.0f);
    NoteRaceRestarts(true);
    Announce(LevelOutcome::RaceWon, c, std::move(granted));
    Invoke("PopRaceWin", 3.2f);
}

void UiHandler::PopRaceWin() {
    if (Blur* effect = blur.Get()) effect->enabled = true;
    SetActive(raceUI, true);
}

// Unlike GameOver, this sends no failure event and leaves the attempt count alone. Setting
// raceLost_ is what allows RaceFailSkip, and the saved restart count is kept because the race may
// still be restarted.
void UiHandler::PopRaceFail() {
    // After another ending the panel's skip would advance a second time.
    if (isGameEnded) return;
    isGameEnded = true;
    raceLost_ = true;
    NoteRaceRestarts(false);
    Announce(LevelOutcome::RaceLost, LevelIndex());
    SetActive(raceFailUI, true);
}

// Copies the saved count into raceRestarts_ for the next announcement. The count is stored as
// float text, so the cast clamps a value beyond the int range. A reset clears only the saved
// count, and the copy stays usable.
void UiHandler::NoteRaceRestarts(bool reset) {
    platform::SavedVariables& saved = Stores::Of(World()).saved;
    raceRestarts_ = engine::SaturatingCast<int>(saved.ReadFloatText(keys::kRaceRestartCount));
    if (reset) saved.Set(keys::kRaceRestartCount, 0.0f);
}

// Without an ad manager nothing is loaded and the fail panel stays up, where skipping is still
// possible.
void UiHandler::RaceFailRetry() {
    if (AdRequests* ads = engine::WorldInstance<AdRequests>::Instance()) {
        ads->showRewardedRestartRace();
        return;
    }
    WarnNoAdManager(World(), *log_);
}

// Counts as a completion for analytics and resets the attempts, then gives the level its second
// ending. The index must be advanced before NextLevel, or the same race would load again.
void UiHandler::RaceFailSkip() {
    // Only a race loss is skipped, and only once.
    if (!raceLost_ || advanced_) return;
    const int c = CompleteLevel();
    LeaveLevel(c);
    NoteRaceRestarts(true);
    Announce(LevelOutcome::RaceSkipped, c);
    NextLevel();
}

void UiHandler::PopWinCanvas() {
    if (Blur* effect = blur.Get()) effect->enabled = true;
    StartCoroutine(CountCalculation());
    SetActive(endLevelUI, true);
}

void UiHandler::PopLoseCanvas() { SetActive(gameOverUI, true); }

// Counts up in steps of 5, each in a new coroutine, and never beyond score. From 0 with a score of
// 20, calculation goes 5, 10, 15, 20; the text is first written at "+10", because the step that
// reaches 5 only waits.
engine::Routine UiHandler::CountCalculation() {
    if (calculation <= 0) co_await engine::WaitForSeconds(0.6f);
    calculation = std::min(calculation + 5, score);
    if (calculation <= 5) {
        co_await engine::WaitForSeconds(0.1f);
        StartCoroutine(CountCalculation());
        co_return;
    }
    // Reached only when calculation is above 5, and since it is capped at score, score is above 5
    // too and the division is never by zero. A higher score shortens the wait: 0.25 seconds at 20,
    // 0.05 at 100.
    co_await engine::WaitForSeconds(5.0f / static_cast<float>(score));
    if (calculation <= score) {
        if (engine::Text* text = calculText.Get()) text->text = "+" + std::to_string(calculation);
        StartCoroutine(CountCalculation());
    }
}

// The two markers' objects are set to opposite states, and a marker that is not found is skipped.
// Calling it again with the same value changes nothing, so a purchase during a level can use it as
// Awake does.
void UiHandler::ShowBannerLayout(bool noAds) {
    // Inactive markers count: the layout that is hidden is the one to find.
    if (auto* banner = Owner().GetComponentInChildren<androidbox>(true))
        banner->Owner().SetActive(!noAds);
    if (auto* stand = Owner().GetComponentInChildren<iosbox>(true)) stand->Owner().SetActive(noAds);
}

void UiHandler::DisableBannerBackgrounds() { ShowBannerLayout(true); }

}  // namespace game

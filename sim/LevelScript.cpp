/*
 * Plays a level from start to end without a driver, as a coroutine that waits on game time and
 * acts on the current level controller. Start checks the outcome and launches Drive, which
 * alternates waits with pick-ups, sends the hooks once and hands over to End. The controller is
 * looked up afresh at each use, and Drive tests after each timed wait that the level is still
 * being played. The video operations stand apart from the drive: buttons call them at any time, so
 * they check for the controller or ad manager themselves.
 */
#include "sim/LevelScript.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneManager.h"
#include "game/ads/PembleAdManager.h"
#include "game/level/UiHandler.h"
#include "game/scenery/ConeFling.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace sim {

namespace {

constexpr std::array<std::string_view, 4> kOutcomes = {"finish", "fail", "raceWin", "raceLoss"};

game::UiHandler* Level() { return game::UiHandler::Instance(); }

// False also when there is no controller, so Level() can be used without a check right after a
// true result.
bool Playing() {
    game::UiHandler* level = Level();
    return level && level->isGameStarted && !level->isGameEnded;
}

}  // namespace

// Buttons reach the operations by these names, and the autopilot searches for the start screen's
// button by "OpenShop", so a renamed string has to change there too.
void LevelScript::Describe(engine::ComponentTypeBuilder<LevelScript>& type) {
    type.Field("outcome", &LevelScript::outcome)
        .Field("race", &LevelScript::race)
        .Field("duration", &LevelScript::duration)
        .Field("money", &LevelScript::money)
        .Field("pickups", &LevelScript::pickups)
        .Field("hooks", &LevelScript::hooks)
        .Field("offer", &LevelScript::offer)
        .Field("cones", &LevelScript::cones)
        .Field("offerChangesCar", &LevelScript::offerChangesCar)
        .Field("cashMultiplier", &LevelScript::cashMultiplier)
        .Operation("CashVideo", &LevelScript::CashVideo)
        .Operation("LevelVideo", &LevelScript::LevelVideo)
        .Operation("IncomeVideo", &LevelScript::IncomeVideo)
        .Operation("NearMissVideo", &LevelScript::NearMissVideo)
        .Operation("OfferVideo", &LevelScript::OfferVideo)
        .Operation("CloseOffer", &LevelScript::CloseOffer)
        .Operation("OpenShop", &LevelScript::OpenShop);
}

void LevelScript::Start() {
    if (std::find(kOutcomes.begin(), kOutcomes.end(), outcome) == kOutcomes.end()) {
        World().Log("sim")->error("level script: unknown outcome {}; the level finishes",
                                  engine::Quote(outcome));
        outcome = "finish";
    }
    StartCoroutine(Drive());
}

// With 3 seconds and 5 pick-ups a stretch is 3 / 6 = 0.5 seconds: pick-ups come at 0.5 to 2.5 and
// the end at 3. Negative counts and durations are taken as zero, which also keeps the divisor at 1
// or more.
engine::Routine LevelScript::Drive() {
    co_await engine::WaitUntil([] {
        game::UiHandler* level = Level();
        return level && level->isGameStarted;
    });
    const int parts = std::max(pickups, 0);
    // One stretch before each pick-up and one after the last.
    const float stretch = std::max(duration, 0.0f) / static_cast<float>(parts + 1);
    // Whole-number division leaves a rest: 25 in 4 parts pays 6, 6, 6 and then 25 - 18 = 7, so the
    // sum is exactly `money`.
    for (int i = 0; i < parts; ++i) {
        co_await engine::WaitForSeconds(stretch);
        // A level that ended during the wait gets no further money, hooks or outcome from the
        // script.
        if (!Playing()) co_return;
        // The last pick-up takes what the equal parts leave over.
        PickUp(i + 1 < parts ? money / parts : money - (money / parts) * (parts - 1));
        // With 5 pick-ups this is index 2, right after the third. With none the loop never runs,
        // and the hooks go out as the level starts.
        if (i == parts / 2) CallHooks();
    }
    if (parts == 0) CallHooks();
    co_await engine::WaitForSeconds(stretch);
    if (Playing()) End();
}

// Needs a live controller, since Level() is not checked here; Drive calls it only after having
// seen one.
void LevelScript::CallHooks() {
    for (const std::string& hook : hooks) Level()->Owner().SendMessage(hook);
    KnockCones();
}

void LevelScript::KnockCones() {
    engine::SceneObject* holder = cones.Get();
    auto* fling = holder ? holder->GetComponent<game::ConeFling>() : nullptr;
    if (!fling) return;
    // The car drives into them along the road.
    for (engine::Transform* cone : holder->Transform().Children())
        fling->FlingMaker(&cone->Owner(), engine::Vector3{0, 0, 1});
}

void LevelScript::PickUp(int amount) {
    game::Stores stores = game::Stores::Of(World());
    game::AddMoney(stores, static_cast<float>(amount), *World().Log("sim"));
    Level()->score += amount;
    Level()->Owner().SendMessage("CollectibleHaptic");
}

// Called only while Playing() holds, which is why the controller is used unchecked. The outcome is
// read here and not kept from Start, so a choice made during the drive still counts. Only the two
// winning outcomes move the pack progress.
void LevelScript::End() {
    game::UiHandler& level = *Level();
    if (outcome == "finish") {
        level.LevelFinish();
        MovePackProgress();
        if (engine::SceneObject* panel = offer.Get()) panel->SetActive(true);
    } else if (outcome == "raceWin") {
        level.Owner().SendMessage("CrashPositiveHaptic");
        level.RaceFinish();
        MovePackProgress();
    } else {
        level.Owner().SendMessage("CrashNegativeHaptic");
        if (outcome == "fail")
            level.GameOver();
        else
            level.PopRaceFail();
    }
}

game::PembleAdManager* LevelScript::Ads() {
    game::PembleAdManager* ads = game::PembleAdManager::Instance();
    if (!ads && !warnedNoAds_) {
        warnedNoAds_ = true;
        World().Log("sim")->warn("level script: no ad manager; its video buttons do nothing");
    }
    return ads;
}

void LevelScript::CashVideo() {
    game::UiHandler* level = Level();
    if (!level) return;
    // Multiplied in 64 bits and then clamped, because the product may not fit an int: a score of
    // 2,000,000,000 doubled becomes 2,147,483,647 and does not wrap.
    const std::int64_t cash = std::int64_t{level->score} * cashMultiplier;
    if (auto* ads = Ads())
        ads->showRewardedCashGain(static_cast<int>(std::clamp<std::int64_t>(
            cash, std::numeric_limits<int>::lowest(), std::numeric_limits<int>::max())));
}

void LevelScript::LevelVideo() {
    if (auto* ads = Ads()) ads->showRewardedLevelButton();
}

void LevelScript::IncomeVideo() {
    if (auto* ads = Ads()) ads->showRewardedIncomeButton();
}

void LevelScript::NearMissVideo() {
    if (auto* ads = Ads()) ads->showRewardedNearMissButton();
}

void LevelScript::OfferVideo() {
    // The offer's own request event comes from the graphs, not the ad manager.
    if (game::UiHandler* level = Level()) level->Owner().SendMessage("rw_OfferClick");
    if (auto* ads = Ads()) ads->showRewardedOffer(offerChangesCar);
}

void LevelScript::CloseOffer() {
    if (engine::SceneObject* panel = offer.Get()) panel->SetActive(false);
}

void LevelScript::OpenShop() { World().Scenes().LoadScene("Shop"); }

void LevelScript::MovePackProgress() {
    // A finished cycle moves the bar on to the next pack, up to the last one.
    constexpr int kLastPack = 8;
    game::Stores stores = game::Stores::Of(World());
    const int cycle = stores.saved.ReadIntText(game::keys::kPackOfferInterval);
    const int pack = stores.saved.ReadIntText(game::keys::kPackToProgress);
    // The test for a positive cycle comes first because a remainder by zero is undefined. With a
    // cycle of 5, level 10 moves the pack on and level 12 does not.
    if (cycle > 0 && stores.prefs.GetInt(game::keys::kCLevel) % cycle == 0 && pack <= kLastPack)
        stores.saved.Set(game::keys::kPackToProgress, pack + 1);
}

}  // namespace sim

/*
 * Backs the test panel's buttons, which scenes invoke by operation name. The two video buttons go
 * through the ad manager and do nothing but log when there is none; the money button writes to the
 * saved variables directly and needs no manager.
 */
#include "game/ads/AdTester.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ads/PembleAdManager.h"
#include "game/state/ProgressKeys.h"
#include "game/state/Stores.h"

namespace game {

namespace {
// The test panel may sit in a scene the ad manager has not reached.
PembleAdManager* AdManagerFor(engine::Engine& world, std::string_view press) {
    PembleAdManager* ads = PembleAdManager::Instance();
    // The press is named in the log because the callers drop it silently on null.
    if (!ads) world.Log("ads")->warn("ad test: no ad manager, {} is dropped", press);
    return ads;
}
}  // namespace

void AdTester::Describe(engine::ComponentTypeBuilder<AdTester>& type) {
    type.Operation("StartUpgradeLevel", &AdTester::StartUpgradeLevel)
        .Operation("StartOffer", &AdTester::StartOffer)
        .Operation("StartCashIncome", &AdTester::StartCashIncome);
}

void AdTester::StartUpgradeLevel() {
    if (PembleAdManager* ads = AdManagerFor(World(), "StartUpgradeLevel"))
        ads->showRewardedIncomeButton();
}

void AdTester::StartOffer() {
    platform::SavedVariables& saved = Stores::Of(World()).saved;
    // A stored text of "120" reads as 120 and is written back as the float 170.
    const float money = saved.ReadFloatText(keys::kMoney) + 50;
    World().Log("ads")->info("ad test: Money {}", money);
    saved.Set(keys::kMoney, money);
}

void AdTester::StartCashIncome() {
    if (PembleAdManager* ads = AdManagerFor(World(), "StartCashIncome"))
        ads->showRewardedCashGain(500);
}

}  // namespace game

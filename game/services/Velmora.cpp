/*
 * Turns the game's analytics calls into records and hands them to the current world's VelmoraCore.
 * An event or ad revenue record is filled from the core and queued under its own endpoint;
 * delivery happens later, in the core. Without a core, these calls log a warning and the record is
 * lost.
 */
#include "game/services/Velmora.h"

#include "engine/Engine.h"
#include "game/services/AdRevenueData.h"
#include "game/services/Endpoints.h"
#include "game/services/EventData.h"
#include "game/services/MonitoringUtils.h"
#include "game/services/VelmoraCore.h"
#include "game/state/AdConfig.h"

#include <string>

namespace VelmoraSDK {

namespace {

VelmoraCore* CoreOrWarn() {
    VelmoraCore* core = VelmoraCore::Instance();
    if (!core) {
        // Logged through the engine, because the core's own logger needs a core.
        engine::Engine::Current().Log("Velmora")->warn(
            "Velmora SDK isn't working correctly, make sure you put Velmora prefab into your "
            "first scene..");
    }
    return core;
}

}  // namespace

void Velmora::Init(bool isOldUser, bool gdprSupported) {
    if (VelmoraCore* core = CoreOrWarn()) core->Init(isOldUser, gdprSupported);
}

void Velmora::Event(std::string_view type, std::int32_t level, const Params& params) {
    VelmoraCore* core = CoreOrWarn();
    if (!core) return;
    EventData record;
    // Before the core's first session (its start-up begins one) the event is
    // stamped with session 0 and queued all the same.
    record.Fill(*core, core->SessionStart());
    record.type = type;
    record.level = level;
    record.SetParams(params);
    core->AddToQueue(record, Endpoints::kEvent);
}

void Velmora::LevelStarted(std::int32_t level, const Params& params) {
    // Runs before the core is looked up, so the level is noted even when the event itself is lost.
    MonitoringUtils::GetInstance().SetCurrentLevel(level);
    Event(LEVEL_STARTED, level, params);
}

void Velmora::LevelCompleted(std::int32_t level, const Params& params) {
    Event(LEVEL_COMPLETED, level, params);
}

void Velmora::LevelFailed(std::int32_t level, const Params& params) {
    Event(LEVEL_FAILED, level, params);
}

void Velmora::AdEvent(std::string_view type, std::string_view adUnitId, std::string_view error) {
    // This switch silences only these callback events; IronsourceAdRevenueEvent does not consult
    // it.
    if (!AdConfig::GetInstance().Settings().ad_callback_logs) return;
    Params params = Params::New();
    if (!adUnitId.empty()) params.Set("adUnitId", adUnitId);
    if (!error.empty()) params.Set("error", error);
    // Type "loaded" is queued as "ads_sdk_loaded" with level -1; an empty unit id or error leaves
    // its key out of the parameters.
    Event("ads_sdk_" + std::string(type), -1, params);
}

void Velmora::IronsourceAdRevenueEvent(std::string_view impressionData) {
    VelmoraCore* core = CoreOrWarn();
    if (!core) return;
    AdRevenueData record;
    // As in Event, the session stamp is 0 until a session begins.
    record.Fill(*core, core->SessionStart());
    record.ironsourceRevenueData = impressionData;
    core->AddToQueue(record, Endpoints::kAdRevenue);
}

bool Velmora::UserGDPRConsent() {
    VelmoraCore* core = CoreOrWarn();
    return core && core->openConsentStatus;
}

}  // namespace VelmoraSDK

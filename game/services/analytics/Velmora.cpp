/*
 * Static calls become records for the world's core, and a call that finds no core logs a warning
 * and gives up. Events and ad revenue end in the core's queue, where sending, retries and saving
 * are its concern. The purchase check goes round the queue: it stamps, signs and posts its own
 * request and hears the result in a callback, perhaps when the core is already gone.
 */
#include "game/services/analytics/Velmora.h"

#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"
#include "game/services/analytics/Endpoints.h"
#include "game/services/analytics/MonitoringUtils.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/records/AdRevenueData.h"
#include "game/services/analytics/records/IapStatusRequest.h"
#include "game/services/analytics/records/IapStatusResponse.h"
#include "game/services/analytics/records/VelmoraData.h"
#include "game/state/AdConfig.h"
#include "platform/HttpClient.h"

#include <string>

namespace VelmoraSDK {

namespace {

// Callers must test the result. The logger comes from the current engine because there is no core
// to ask for one.
VelmoraCore* CoreOrWarn() {
    VelmoraCore* core = VelmoraCore::Instance();
    if (!core) {
        engine::Engine::Current().Log("Velmora")->warn(
            "Velmora SDK isn't working correctly, make sure you put Velmora prefab into your "
            "first scene..");
    }
    return core;
}

void ShowDialog(const engine::Ref<VelmoraCore>& core, std::string_view title,
                std::string_view message) {
    // The reference is resolved again here because the core may have been destroyed between the
    // question and its answer; the dialog is then dropped, while the callback runs without it.
    if (VelmoraCore* alive = core.Get()) {
        if (VelmoraAndroid* native = alive->Native()) native->ShowAlertDialog(title, message);
    }
}

// What the purchase check does with the service's answer, on the main thread.
void AnswerIapStatus(const engine::Ref<VelmoraCore>& core,
                     const Velmora::IapStatusCallback& callback, spdlog::logger& log,
                     const platform::HttpResponse& answer) {
    constexpr std::string_view kFailed = "Something went wrong. Please try again.";
    auto barred = [&] {
        callback(true, kFailed);
        ShowDialog(core, "Error", kFailed);
    };
    try {
        // A refusal of the service is no answer, whatever its body says.
        if (!answer.Succeeded()) {
            log.warn("Iap Status Check failed");
            // The error text comes from outside, so its control characters are escaped before they
            // reach the log.
            log.debug("the purchase status check got {}",
                      answer.Answered() ? "status " + std::to_string(answer.status)
                                        : engine::EscapeControl(answer.error));
            barred();
            return;
        }
        std::optional<IapStatusResponse> status = IapStatusResponse::Parse(answer.body);
        if (!status) {
            barred();
            return;
        }
        // Written only for an answer that parsed. After a status of 500, for instance, the
        // callback hears true while the core keeps the value it had.
        if (VelmoraCore* alive = core.Get()) alive->isIapBanned = status->is_banned;
        callback(status->is_banned, status->message);
        if (status->is_banned) ShowDialog(core, status->link, status->message);
    } catch (const std::exception& e) {
        log.warn("Iap Status Check failed with exception: {}", engine::EscapeControl(e.what()));
        barred();
    }
}

}  // namespace

void Velmora::Init(bool isOldUser, bool gdprSupported) {
    if (VelmoraCore* core = CoreOrWarn()) core->Init(isOldUser, gdprSupported);
}

void Velmora::Event(std::string_view type, std::int32_t level, const Params& params) {
    if (VelmoraCore* core = CoreOrWarn()) core->Event(type, level, params);
}

void Velmora::LevelStarted(std::int32_t level, const Params& params) {
    // Set before the event and outside the core check, so that performance samples and the core's
    // own events, which read this level, use the new one even when the event itself goes nowhere.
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
    // Tested before the core is looked up, so with callback logs off there is no missing-core
    // warning either.
    if (!AdConfig::GetInstance().Settings().ad_callback_logs) return;
    Params params = Params::New();
    if (!adUnitId.empty()) params.Set("adUnitId", adUnitId);
    if (!error.empty()) params.Set("error", error);
    // A type of "loaded" is sent as "ads_sdk_loaded". The joined string lives until Event returns,
    // long enough for the view passed on.
    Event("ads_sdk_" + std::string(type), -1, params);
}

void Velmora::IronsourceAdRevenueEvent(std::string_view impressionData) {
    VelmoraCore* core = CoreOrWarn();
    if (!core) return;
    AdRevenueData record;
    // Stamping takes the next number of the counter that all records share, so it waits until a
    // core is certain.
    core->Stamp(record);
    record.ironsourceRevenueData = impressionData;
    core->AddToQueue(record, Endpoints::kAdRevenue);
}

bool Velmora::UserGDPRConsent() {
    VelmoraCore* core = CoreOrWarn();
    // Without a core the result is false, the same as for a player who has not consented.
    return core && core->GetOpenResponse().consent_status;
}

void Velmora::IsIapBanned(IapStatusCallback callback) {
    VelmoraCore* core = CoreOrWarn();
    if (!core) return;
    if (!callback) {
        core->Logger().error("IsIapBanned callback cannot be null!");
        return;
    }
    IapStatusRequest record;
    core->Stamp(record);
    // The record must be complete before this line: the signature belongs to exactly this text,
    // and the body and authorization of one result have to be posted together.
    const SignedBody request = SignEnvelope(record.ToJson(core->Logger()), core->SessionStart(),
                                            core->GameSecret, core->Logger());
    // The answer can arrive after this call and after the core's end, so it holds a reference that
    // can be tested, and its own share of the logger, rather than the core itself.
    engine::Ref<VelmoraCore> coreRef(core);
    auto log = core->World().Log("Velmora");
    auto answer = [coreRef, callback = std::move(callback),
                   log](const platform::HttpResponse& response) {
        AnswerIapStatus(coreRef, callback, *log, response);
    };
    auto* http = core->World().Services().Find<platform::HttpClient>();
    if (!http) {
        // A made-up failure takes the same path as a real one, but the callback then runs before
        // IsIapBanned returns.
        answer({0, {}, platform::HttpFailure::Other, "this host has no HTTP client"});
        return;
    }
    http->Post({core->Url(Endpoints::kIapStatus), core->RequestHeaders(request.authorization),
                request.body},
               std::move(answer));
}

void Velmora::ShowAlertDialog(std::string_view title, std::string_view message) {
    VelmoraCore* core = CoreOrWarn();
    if (!core) return;
    if (VelmoraAndroid* native = core->Native()) native->ShowAlertDialog(title, message);
}

}  // namespace VelmoraSDK

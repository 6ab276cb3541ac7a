// The analytics core's start-up: the cached files, the open request and its
// answer, the wait for it, and the callbacks that let the game begin.

#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/Log.h"
#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "engine/Ref.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "game/services/analytics/Endpoints.h"
#include "game/services/analytics/MinimumVersion.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCallbacks.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/VelmoraFiles.h"
#include "game/services/analytics/VelmoraState.h"
#include "game/services/analytics/records/OpenData.h"
#include "game/services/analytics/records/VelmoraData.h"
#include "game/services/analytics/records/VersionData.h"
#include "game/state/AdConfig.h"
#include "game/state/RemoteConfig.h"
#include "platform/Device.h"
#include "platform/HttpClient.h"
#include "platform/SocialSdk.h"

#include <utility>

namespace VelmoraSDK {

namespace {

// How long the start-up waits for the open answer, in game time.
constexpr double kOpenWaitSeconds = 5.0;

// A cached remote settings text is used only when it is a JSON object.
bool IsSettingsDocument(const std::string& text) {
    const engine::ParsedJson parsed = engine::ParseJson(text);
    return parsed.document && parsed.document->is_object();
}

}  // namespace

// Runs the start-up at most once per core, since startupBegun_ is set before any of the work.
// gdprSupported must be set before the coroutine starts, because StartupRoutine calls OpenRequest,
// which copies it into the open record.
void VelmoraCore::Init(bool oldUser, bool supported) {
    if (startupBegun_) {
        Logger().warn("the start-up has already begun; Init is ignored");
        return;
    }
    startupBegun_ = true;
    if (native_) buildNumber = native_->GetBuildNumber();
    if (auto* social = World().Services().Find<platform::SocialSdk>()) {
        if (social->IsInitialized()) {
            social->ActivateApp();
        } else {
            // The callback holds the service's pointer and a log handle of its own but nothing of
            // the core, so it does not need the core to be alive when it runs.
            social->Init([social, log = World().Log("Velmora")] {
                if (social->IsInitialized())
                    social->ActivateApp();
                else
                    log->error("the social SDK failed to initialise");
            });
        }
    }
    gdprSupported = supported;
    StartCoroutine(StartupRoutine(oldUser));
}

engine::Routine VelmoraCore::StartupRoutine(bool oldUser) {
    VelmoraFiles files(World(), Logger());
    if (files.Exists(OLD_USER_FILE)) oldUser = true;
    isOldUser = oldUser;
    std::optional<std::string> cached = files.Read(REMOTE_CONFIG_FILE, kMaxCachedFileBytes);
    if (cached && !IsSettingsDocument(*cached)) {
        files.SetAside(REMOTE_CONFIG_FILE, "not a settings document");
        cached.reset();
    }
    userId = files.Read(USER_ID_FILE, kMaxUserIdBytes).value_or("");
    Logger().info("Remote Config From File --> {}", engine::EscapeControl(cached.value_or("")));

    RemoteConfig& remote = RemoteConfig::Of(World());
    openResponse = Blank();
    if (cached) {
        remote.Init(*cached).Log(Logger());
        remote.SetFirstOpen(false);
        openResponse.remote_config_json = *cached;
    } else {
        remote.SetFirstOpen(true);
    }
    openResponse.user_id = userId;

    openRequestWaiting = true;
    openRequestSucceded = false;
    const engine::Time& time = World().Time();
    const double gameStart = time.GameTime();
    const double realStart = time.RealtimeSinceStartup();
    const std::int64_t wallStart = time.WallClockMilliseconds();
    if (const auto* device = World().Services().Find<platform::Device>())
        idfv = device->UniqueDeviceId();
    if (native_) idfa = native_->FetchAdId();
    // An identity: never in the log at the levels a player's device keeps.
    Logger().debug("Native IDFA -> {}", idfa);
    OpenRequest();

    while (openRequestWaiting && time.GameTime() - gameStart < kOpenWaitSeconds)
        co_await engine::NextFrame();
    openAnswers_.EndWait();

    const std::string answer = openResponse.ToJson();
    Logger().info("{}", answer);
    const bool answerFits = answer.size() <= kMaxAnswerInRecordBytes;
    if (!answerFits) {
        Logger().warn("the open answer of {} bytes is longer than {}; open_request goes without it",
                      answer.size(), kMaxAnswerInRecordBytes);
    }
    Event("open_request", -1,
          Params::New()
              .Set("real_duration", static_cast<double>(time.WallClockMilliseconds() - wallStart))
              .Set("game_duration", (time.GameTime() - gameStart) * 1000.0)
              .Set("real_time_since_startup", (time.RealtimeSinceStartup() - realStart) * 1000.0)
              .Set("is_using_remote_config", openRequestSucceded ? 1 : -1)
              .CustomString(answerFits ? answer : std::string()));

    remote.Init(openResponse.remote_config_json).Log(Logger());
    openResponse.ApplySections(AdConfig::Of(World()), State().internalConfig);
    ApplyInternalConfig();
    CommitOutbox();
    files.Write(REMOTE_CONFIG_FILE, openResponse.remote_config_json);
    files.Write(USER_ID_FILE, openResponse.user_id);
    files.Write(CACHED_OPEN_RESPONSE_FILE, answer);
    userId = openResponse.user_id;
    mirrorData = openResponse.mirror_data;
    if (sessions.currentSession) sessions.currentSession->user_tag = remote.GetTag();

    const auto* device = World().Services().Find<platform::Device>();
    const std::string appVersion = device ? device->ApplicationVersion() : std::string();
    if (NeedsUpdate(appVersion, openResponse.internal_config.min_app_version)) {
        Event("force_update_seen", -1, Params::New().Set("version_seen", appVersion));
        if (native_) native_->ShowForceUpdate("Update needed", "Please update your application");
        co_return;
    }
    VelmoraCallbacks& callbacks = State().callbacks;
    if (callbacks.onOpen.Count() == 0)
        Logger().warn("VelmoraSDK onOpen event is not handled");
    else
        callbacks.onOpen.Emit(openResponse.consent_required);
    sdkIsReady = true;
    callbacks.onRemoteConfigLoaded.Emit();
}

void VelmoraCore::OpenRequest() {
    State().callbacks.onInitialized.Emit();
    BeginSession();
    sessions.BeginReal();
    Event("velmora_sdk_versions_info", -1,
          Params::New().CustomString(VersionData::Collect(World()).ToJson(Logger())));

    OpenData record;
    Stamp(record);
    record.is_old_user = isOldUser;
    record.gdpr_supported = gdprSupported;
    VelmoraFiles files(World(), Logger());
    std::string cached = files.Read(CACHED_OPEN_RESPONSE_FILE, kMaxCachedFileBytes).value_or("");
    if (!cached.empty()) {
        std::string error;
        if (auto previous = OpenResponse::Parse(cached, Blank(), Logger(), error)) {
            record.hash = previous->hash;
        } else {
            files.SetAside(CACHED_OPEN_RESPONSE_FILE, error);
            cached.clear();
        }
    }
    openAnswers_.SetCached(std::move(cached));
    const SignedBody body =
        SignEnvelope(record.ToJson(Logger()), SessionStart(), GameSecret, Logger());
    engine::Ref<VelmoraCore> self(this);
    auto answered = [self](const platform::HttpResponse& response) {
        if (VelmoraCore* core = self.Get()) core->OpenAnswered(response);
    };
    auto* http = World().Services().Find<platform::HttpClient>();
    if (!http) {
        answered({0, {}, platform::HttpFailure::Other, "this host has no HTTP client"});
        return;
    }
    http->Post({Url(Endpoints::kOpen), RequestHeaders(body.authorization), body.body},
               std::move(answered));
}

// Follows what openAnswers_ decides: an answer for the next start only goes to the cache file, one
// for this start replaces openResponse. With neither, openResponse keeps the defaults and cached
// settings.
void VelmoraCore::OpenAnswered(const platform::HttpResponse& response) {
    try {
        OpenAnswers::Outcome outcome = openAnswers_.Answered(response, Blank(), Logger());
        if (outcome.fromCache) Event("hashed_open_response", -1);
        if (outcome.forNextStart) {
            CommitOutbox();
            VelmoraFiles(World(), Logger()).Write(CACHED_OPEN_RESPONSE_FILE, *outcome.forNextStart);
        } else if (outcome.use) {
            openResponse = std::move(*outcome.use);
            openRequestSucceded = true;
        }
    } catch (...) {
        Logger().error("the open answer could not be handled: {}",
                       engine::EscapeControl(engine::ExceptionText(std::current_exception())));
    }
    // Reached after an exception too, so an answer that cannot be handled does not hold the
    // start-up for the full wait.
    openRequestWaiting = false;
}

OpenResponse VelmoraCore::Blank() const {
    return OpenResponse::New(AdConfig::Of(World()).Settings(), State().internalConfig);
}

// Reads openResponse, so it has to run after the wait has settled which answer is in use.
void VelmoraCore::ApplyInternalConfig() {
    const InternalConfig& internal = openResponse.internal_config;
    monitoringEnabled = internal.monitoring_enabled;
    crashLogEnabled = internal.crash_log_enabled;
    lowMemoryLoggingEnabled = internal.low_memory_logging_enabled;
    focusInterval = internal.focus_interval;
}

void VelmoraCore::setConsentStatus(std::string status) {
    ConsentChanged(std::move(status), "idfa_consent_change", true);
}

// Only the exact text "denied" also sends the result event; any other status sends just the change
// event. The comparison comes before status is moved away.
void VelmoraCore::sendUiConsentStatus(std::string status) {
    const bool denied = status == "denied";
    ConsentChanged(std::move(status), "idfa_ui_consent_change", denied);
}

// The change event is made between the two assignments: consentResult_ already holds the new
// status, consentStatus still the previous one. status is moved last because both events need its
// text.
void VelmoraCore::ConsentChanged(std::string status, std::string_view changeEvent,
                                 bool sendResult) {
    if (sendResult) Event("set_idfa_consent_result", -1, Params::New().Set("status", status));
    consentResult_ = status;
    Event(changeEvent, -1, Params::New().Set("status", status));
    consentStatus = std::move(status);
}

}  // namespace VelmoraSDK

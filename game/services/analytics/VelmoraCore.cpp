/*
 * Keeps one core per world that stamps records with a common header, turns them into requests and
 * hands them to Delivery. At each frame's end the due requests are signed and sent; failures
 * return through FailedRequest for a retry. Losing focus queues the session and the samples,
 * forces a send and saves what remains to a file; gaining it begins a session and merges that file
 * back. Awake builds what the other methods rely on, and frame-end sending also waits for both
 * processQueues and sdkIsReady.
 */
#include "game/services/analytics/VelmoraCore.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"
#include "engine/WorldInstance.h"
#include "game/services/analytics/Endpoints.h"
#include "game/services/analytics/MonitoringUtils.h"
#include "game/services/analytics/VelmoraSettings.h"
#include "game/services/analytics/VelmoraState.h"
#include "game/services/analytics/records/EventData.h"
#include "game/services/analytics/records/MonitoringData.h"
#include "game/services/analytics/records/QueueData.h"
#include "game/services/analytics/records/VelmoraData.h"
#include "game/services/analytics/records/VersionData.h"
#include "game/state/AdConfig.h"
#include "game/state/BuildSettings.h"
#include "game/state/RemoteConfig.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/AtomicFile.h"
#include "platform/CrashReports.h"
#include "platform/DataFolder.h"
#include "platform/Device.h"
#include "platform/LowMemoryWarnings.h"
#include "platform/ReadFileNoFollow.h"

#include <cstring>
#include <filesystem>
#include <utility>

namespace VelmoraSDK {

void VelmoraCore::Describe(engine::ComponentTypeBuilder<VelmoraCore>& type) {
    type.Field("maxQueueSize", &VelmoraCore::maxQueueSize)
        .Field("defaultGameID", &VelmoraCore::defaultGameID)
        .Field("defaultGameSecret", &VelmoraCore::defaultGameSecret)
        .Field("debug", &VelmoraCore::debug)
        .Operation("FailedRequest", &VelmoraCore::FailedRequest)
        .Operation("setConsentStatus", &VelmoraCore::setConsentStatus)
        .Operation("sendUiConsentStatus", &VelmoraCore::sendUiConsentStatus);
}

VelmoraCore* VelmoraCore::Instance() { return engine::WorldInstance<VelmoraCore>::Instance(); }

void VelmoraCore::Awake() {
    // A core that does not get the place leaves without a delivery_, which is why OnDestroy tests
    // that pointer.
    if (!engine::WorldInstance<VelmoraCore>::ClaimOrRemove(*this, engine::InstanceLife::Run))
        return;
    delivery_ =
        std::make_unique<Delivery>(Logger(), World().Services().Find<platform::AnalyticsOutbox>());
    if (const auto* settings = World().Services().Find<game::BuildSettings>())
        delivery_->SetBaseUrl(settings->analyticsBaseUrl);
    else
        Logger().error("no build settings: requests go to an empty analytics address");
    if (maxQueueSize < 1) {
        Logger().warn("maxQueueSize {} is below 1; the queue holds 1 request", maxQueueSize);
        maxQueueSize = 1;
    }
    try {
        idfv = World().Services().Get<platform::Device>().UniqueDeviceId();
    } catch (...) {
        Logger().error("the device id could not be read ({}); idfv stays empty",
                       engine::EscapeControl(engine::ExceptionText(std::current_exception())));
    }
    adSdkVersion_ = LinkedVersion(World(), kAdSdkName).value_or(std::string());
    openResponse = OpenResponse::New(AdConfig::Of(World()).Settings(), State().internalConfig);
    // The owner's name is the address of failure reports and is copied here; renaming the object
    // later would cut them off.
    native_ = std::make_unique<VelmoraAndroid>(World(), Owner().name);
    LoadSettings();
}

void VelmoraCore::Start() {
    // Requests of an earlier run join the lists before the queue is opened, so they can go out
    // with the first sends.
    ReloadSaved();
    processQueues = true;
    if (auto* warnings = World().Services().Find<platform::LowMemoryWarnings>()) {
        lowMemory_ = warnings->lowMemory.ConnectScoped([this] {
            // The flag is read at each warning, not when connecting, so it can be switched while
            // the game runs. The crash flag below is read just once.
            if (lowMemoryLoggingEnabled)
                Event("Application_low_memory", State().monitoring.CurrentLevel());
        });
    }
    const auto* crashes = World().Services().Find<platform::CrashReports>();
    if (!crashLogEnabled || !crashes) return;
    if (auto crash = crashes->LastReport()) {
        // The chained calls return a reference to a temporary bag. It lives until Event returns,
        // and Event has turned the record into text by then.
        Event("Application_last_crash_log", State().monitoring.CurrentLevel(),
              Params::New().Set("time", crash->time).Set("text", crash->text));
    }
}

void VelmoraCore::Update() {
    if (!monitoringEnabled) return;
    monitoring.Frame(World().Time().UnscaledDeltaTime(), World().Time().GameTime(),
                     State().monitoring);
}

void VelmoraCore::OnApplicationFocus(bool hasFocus) {
    if (hasFocus)
        FocusGained();
    else
        FocusLost();
}

// The order matters: the closing records are queued first, the forced send comes next, and the
// save is last so that it sees what the send left behind.
void VelmoraCore::FocusLost() {
    sessions.Lost(World().Time().RealtimeSinceStartup());
    Log("Focus Lost");
    processQueues = false;
    const std::int64_t now = World().Time().WallClockMilliseconds();
    const auto* device = World().Services().Find<platform::Device>();
    if (sessions.currentSession) {
        SessionData& session = *sessions.currentSession;
        // The header was filled when the session began. Values that may have arrived or changed
        // since are written again; the start time and order number stay those of the beginning.
        session.idfa = idfa;
        session.idfv = idfv;
        session.user_tag = RemoteConfig::Of(World()).GetTag();
        session.real_time_since_start_up =
            static_cast<float>(World().Time().RealtimeSinceStartup());
        session.consent_status = consentStatus;
        if (device) session.lang = LanguageCode(device->Language());
        session.end_time = now;
        AddToQueue(session, Endpoints::kSession);
    }
    MonitoringData record;
    Stamp(record);
    // The two logs run in parallel, entry for entry, so both are taken together. Taking one alone
    // would pair later frame rates with the wrong levels.
    record.fpsLogs = State().monitoring.TakeFpsLog();
    record.currentLevelLog = State().monitoring.TakeLevelLog();
    if (device) record.systemMemory = device->SystemMemoryMb();
    AddToQueue(record, Endpoints::kMonitoring);
    // Forced, because processQueues was cleared above and the start-up may not have set sdkIsReady
    // yet; either would hold the requests back.
    ProcessQueues(true);
    SaveQueues();
}

void VelmoraCore::FocusGained() {
    // The session must exist before Regained, which may make it the start of a new real session.
    // Lost at 100 s and back at 131 s is an absence of 31 s, to be measured against focusInterval.
    BeginSession();
    sessions.Regained(World().Time().RealtimeSinceStartup(), focusInterval);
    Log("Focus Gained");
    // A successful save restarted the lists from the outbox, so without an outbox the file is the
    // only place these requests are. It is read before sending opens again.
    ReloadSaved();
    processQueues = true;
}

void VelmoraCore::SaveQueues() {
    // This is a snapshot: the lists keep their requests until Saved is called at the end, so both
    // early returns leave them in memory for a later attempt.
    const QueueData saved = delivery_->Unsent();
    const std::string text = saved.ToJson(Logger());
    auto* folder = World().Services().Find<platform::DataFolder>();
    std::optional<std::filesystem::path> file;
    if (folder) file = folder->WritableFile(QUEUE_DATA_FILE);
    if (!file) {
        Logger().warn(
            "the unsent requests cannot be saved: no writable data folder; {} stay in "
            "memory",
            saved.queue.size());
        return;
    }
    // The outbox is committed before the list is written and before Saved, since the lists are
    // afterwards refilled from it.
    CommitOutbox();
    if (auto failure = platform::WriteFileAtomically(*file, text)) {
        Logger().error("the unsent requests cannot be saved ({}: {}); {} stay in memory",
                       failure->step, std::strerror(failure->error), saved.queue.size());
        return;
    }
    Log("QUEUE -> " + text);
    delivery_->Saved();
}

void VelmoraCore::ReloadSaved() {
    auto* folder = World().Services().Find<platform::DataFolder>();
    if (!folder) return;
    std::optional<std::filesystem::path> file = folder->File(QUEUE_DATA_FILE);
    if (!file) return;
    platform::NoFollowRead read = platform::ReadFileNoFollow(*file);
    // No file is the ordinary case of a first run and is passed over in silence.
    if (read.missing) return;
    if (!read.text) {
        // Set aside, so that every focus gain does not refuse it again.
        const auto writable = folder->WritableFile(QUEUE_DATA_FILE);
        // Without a writable folder nothing is moved, the message leaves out the new name, and the
        // next reload meets the same file again.
        const platform::MovedAside moved =
            writable ? platform::MoveAside(*writable, "unreadable") : platform::MovedAside{};
        Logger().error("the saved requests cannot be read ({}){}", read.failure,
                       moved.to ? "; moved aside as " + engine::Quote(moved.to->filename().string())
                                : std::string());
        return;
    }
    const std::string& text = *read.text;
    Log("QUEUE <- " + text);
    std::optional<QueueData> saved = QueueData::Parse(text, Logger());
    if (!saved) return;
    // Once the outbox holds all of it on disk, reading the list again would
    // only repeat it. An empty list takes its place whole, so that the file
    // never goes before its requests are kept elsewhere.
    if (!delivery_->Merge(std::move(*saved))) return;
    const auto writable = folder->WritableFile(QUEUE_DATA_FILE);
    if (!writable) return;
    // Failing here is only worth a warning: the old list stays, and the next Merge drops the
    // repeats.
    if (auto failure = platform::WriteFileAtomically(*writable, QueueData{}.ToJson(Logger()))) {
        Logger().warn("the saved requests, all in the outbox now, stay listed ({}: {})",
                      failure->step, std::strerror(failure->error));
    }
}

void VelmoraCore::LoadSettings() {
    // The host may give the identity itself; otherwise the resource names it.
    std::optional<VelmoraSettings> settings;
    if (const auto* given = World().Services().Find<VelmoraSettings>())
        settings = *given;
    else
        settings = VelmoraSettings::Load(World(), Logger());
    if (settings) {
        GameID = std::move(settings->GameID);
        GameSecret = std::move(settings->GameSecret);
    } else {
        Logger().error(
            "[Velmora SDK]  Velmora SDK settings isn't setup: give the world a "
            "VelmoraSDK::VelmoraSettings, or put the resource \"VelmoraSettings\" in the "
            "resources folder, with your Game ID and Game Secret");
    }
    auto missing = [](const std::string& value, const std::string& placeholder) {
        // Only whether some non-blank character exists counts, not where: " \t" is missing, " abc"
        // is not. The placeholder must match exactly.
        const auto first = value.find_first_not_of(" \t\r\n");
        return first == std::string::npos || value == placeholder;
    };
    if (missing(GameID, defaultGameID) || missing(GameSecret, defaultGameSecret)) {
        Logger().error(
            "[Velmora SDK]  Game ID and Game Secret are not present, make sure you replace them "
            "with yours in the VelmoraSDK::VelmoraSettings or the resource \"VelmoraSettings\"");
    }
}

void VelmoraCore::FailedRequest(std::string reqJson) {
    // The result can be ignored, since Delivery has already logged a report it refuses.
    delivery_->Failed(reqJson, World().Time().WallClockMilliseconds());
}

// The authorization has to come from the same signing as the body it is sent with.
std::vector<platform::HttpHeader> VelmoraCore::RequestHeaders(
    std::string_view authorization) const {
    return {{"Content-Type", "application/json"},
            {"Authorization", std::string(authorization)},
            {"GameID", GameID}};
}

void VelmoraCore::OnEndOfFrame() {
    // A count noted in a quiet stretch is not held back until the next drop.
    delivery_->ReportDropped(World().Time().RealtimeSinceStartup(), false);
    ProcessQueues(false);
}

void VelmoraCore::ProcessQueues(bool force) {
    // While the start-up is unfinished, records still gather in the queue; only sending waits.
    if (!force && (!processQueues || !sdkIsReady)) return;
    // Passed on again at each use, so a changed field takes effect. It is clamped before the cast
    // because -1 as an unsigned size would be an enormous bound.
    delivery_->SetMaxQueueSize(static_cast<std::size_t>(std::max(maxQueueSize, 1)));
    delivery_->SetPostLines(debug);
    // Failed and Process must be given the same clock, because the back-off set by one is judged
    // by the other. Wall time also keeps its meaning for requests saved across runs, which time
    // since start-up would not.
    delivery_->Process(World().Time().WallClockMilliseconds(),
                       [this](const VelmoraRequest& request) { Send(request); });
}

void VelmoraCore::Send(const VelmoraRequest& request) {
    // Signed for each attempt, not when queued, so a retry carries the session start and secret in
    // force when it leaves.
    const SignedBody body = SignEnvelope(request.data, SessionStart(), GameSecret, Logger());
    if (native_)
        native_->VelmoraPost(request.url, body.body, GameID, body.authorization, request.tryCount,
                             request.outboxId);
}

void VelmoraCore::Event(std::string_view type, std::int32_t level, const Params& params) {
    // The bag has no logger, so its refusals are reported here. They do not stop the event, which
    // goes out with the values that were accepted.
    for (const std::string_view refusal : params.refusals) Logger().error(refusal);
    EventData record;
    // Before the core's first session (its start-up begins one) the event is
    // stamped with session 0 and queued all the same.
    Stamp(record);
    record.type = type;
    record.level = level;
    record.SetParams(params);
    AddToQueue(record, Endpoints::kEvent);
}

void VelmoraCore::CommitOutbox() {
    if (auto* outbox = delivery_->Outbox()) outbox->Commit();
}

void VelmoraCore::Log(std::string_view message) {
    // Saved lists are whole records, identities included: debug level, as the post line.
    if (debug) Logger().debug("{}", message);
}

void VelmoraCore::OnDestroy() {
    // Forced, since the once-a-second limit could otherwise swallow the last count.
    if (delivery_) delivery_->ReportDropped(World().Time().RealtimeSinceStartup(), true);
}

void VelmoraCore::AcceptGDPR() {
    // Velmora::UserGDPRConsent reads this answer, so it returns true from here on without a new
    // one from the service.
    openResponse.consent_required = false;
    openResponse.consent_status = true;
}

void VelmoraCore::AddToQueue(VelmoraRequest request) {
    delivery_->SetMaxQueueSize(static_cast<std::size_t>(std::max(maxQueueSize, 1)));
    // The returned reference is good only until the next Add, so it is announced straight away.
    const VelmoraRequest& queued =
        delivery_->Add(std::move(request), World().Time().RealtimeSinceStartup());
    Announce(queued);
}

void VelmoraCore::Announce(const VelmoraRequest& request) {
    if (requestQueued.Count() == 0) return;
    // A listener may queue another record, and that Add would invalidate the reference while other
    // listeners still await it. The copy prevents this, and the count above spares it when nobody
    // listens.
    const VelmoraRequest queued = request;
    requestQueued.Emit(queued);
}

void VelmoraCore::AddToQueue(const BaseData& record, std::string_view endpoint) {
    // The record becomes text now, so later changes to it, as to the live session that FocusLost
    // queues, do not reach the request. The zeros stand for no attempt yet and no place in the
    // outbox.
    AddToQueue(VelmoraRequest{Url(endpoint), record.ToJson(Logger()), 0, 0});
}

const SessionData* VelmoraCore::GetCurrentSession() const {
    // Points into the live session, whose contents the next BeginSession replaces, so callers
    // should not keep it.
    return sessions.currentSession ? &*sessions.currentSession : nullptr;
}

SessionData& VelmoraCore::BeginSession() {
    SessionData& session = sessions.Begin(World().Time().WallClockMilliseconds());
    // A session is filed under its own start time, the same number that records made during it get
    // from SessionStart.
    Stamp(session, session.start_time);
    return session;
}

void VelmoraCore::Stamp(BaseData& record) { Stamp(record, SessionStart()); }

void VelmoraCore::Stamp(BaseData& record, std::int64_t sessionId) {
    const engine::Time& time = World().Time();
    HeaderStamp stamp;
    stamp.idfa = idfa;
    stamp.idfv = idfv;
    stamp.buildNumber = buildNumber;
    stamp.userId = userId;
    stamp.consentStatus = consentStatus;
    stamp.adjustId = adjustId;
    // Handed over as a pointer, so the stamp is meant for this call alone and must not be kept.
    stamp.mirrorData = &mirrorData;
    stamp.realSessionId = sessions.realSessionId;
    stamp.adSdkVersion = adSdkVersion_;
    const std::string tag = RemoteConfig::Of(World()).GetTag();
    stamp.userTag = tag;
    stamp.now = time.WallClockMilliseconds();
    stamp.realtimeSinceStartup = time.RealtimeSinceStartup();
    stamp.sessionId = sessionId;
    // Each stamp uses up one number, whether or not the record is ever sent: with the counter at 5
    // this record gets 5 and the next 6.
    stamp.order = sessions.TakeOrder();
    // Null on a host without a device service, so Fill has to cope with that.
    stamp.device = World().Services().Find<platform::Device>();
    record.Fill(stamp, Logger());
}

VelmoraState& VelmoraCore::State() { return VelmoraState::Of(World()); }
const VelmoraState& VelmoraCore::State() const { return VelmoraState::Of(World()); }

spdlog::logger& VelmoraCore::Logger() {
    // Fetched on first use and then kept, so the reference returned stays good as long as the core
    // does.
    if (!log_) log_ = World().Log("Velmora");
    return *log_;
}

}  // namespace VelmoraSDK

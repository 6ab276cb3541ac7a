/*
 * Queues analytics requests, has the native part post them signed, and keeps unsent ones for
 * later. A new request enters _queue, or the outbox once the queue is full; OnEndOfFrame drains
 * the lists through Post, and a failed attempt comes back through FailedRequest to wait in
 * _failedQueue. Losing focus queues the session record, forces a delivery and saves the rest;
 * regaining it begins a session and reloads the saved list. Ordinary delivery needs both
 * processQueues and sdkIsReady. The outbox is optional: a request stored there carries a nonzero
 * id, and its stage follows the list the request is in.
 */
#include "game/services/VelmoraCore.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/ParseJson.h"
#include "engine/Quote.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/WorldInstance.h"
#include "game/services/Endpoints.h"
#include "game/services/MonitoringData.h"
#include "game/services/MonitoringUtils.h"
#include "game/services/QueueData.h"
#include "game/services/Velmora.h"
#include "game/services/VelmoraData.h"
#include "game/services/VelmoraSettings.h"
#include "game/state/BuildSettings.h"
#include "game/state/RemoteConfig.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/AtomicFile.h"
#include "platform/CrashReports.h"
#include "platform/DataFolder.h"
#include "platform/Device.h"
#include "platform/LowMemoryWarnings.h"
#include "platform/ReadFileNoFollow.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>

namespace VelmoraSDK {

void VelmoraCore::Describe(engine::ComponentTypeBuilder<VelmoraCore>& type) {
    type.Field("maxQueueSize", &VelmoraCore::maxQueueSize)
        .Field("defaultGameID", &VelmoraCore::defaultGameID)
        .Field("defaultGameSecret", &VelmoraCore::defaultGameSecret)
        .Operation("FailedRequest", &VelmoraCore::FailedRequest)
        .Operation("setConsentStatus", &VelmoraCore::setConsentStatus)
        .Operation("sendUiConsentStatus", &VelmoraCore::sendUiConsentStatus);
}

VelmoraCore* VelmoraCore::Instance() { return engine::WorldInstance<VelmoraCore>::Instance(); }

void VelmoraCore::Awake() {
    // A second core stops here, before it has an outbox, settings or native part, so Post has to
    // test native_ before using it.
    if (!engine::WorldInstance<VelmoraCore>::Claim(World(), *this)) {
        World().Destroy(Owner());
        return;
    }
    World().DontDestroyOnLoad(Owner());
    if (const auto* settings = World().Services().Find<game::BuildSettings>())
        baseUrl_ = settings->analyticsBaseUrl;
    else
        Logger().error("no build settings: requests go to an empty analytics address");
    // TakeFromOutbox compares the count of sent requests with this field directly: at 0 the test 0
    // < 0 would fail forever and spilled requests would never return to the queue.
    if (maxQueueSize < 1) {
        Logger().warn("maxQueueSize {} is below 1; the queue holds 1 request", maxQueueSize);
        maxQueueSize = 1;
    }
    // An exception escaping here would end Awake before the outbox, native part and settings are
    // set up, so a missing device id is only logged.
    try {
        idfv = World().Services().Get<platform::Device>().UniqueDeviceId();
    } catch (...) {
        Logger().error("the device id could not be read ({}); idfv stays empty",
                       engine::EscapeControl(engine::ExceptionText(std::current_exception())));
    }
    outbox_ = World().Services().Find<platform::AnalyticsOutbox>();
    openResponse = OpenResponse::New();
    native_ = std::make_unique<VelmoraAndroid>(World(), Owner().name);
    LoadSettings();
}

void VelmoraCore::Start() {
    ReloadSaved();
    // This lifts only the focus gate; deliveries at the end of a frame still wait for sdkIsReady.
    processQueues = true;
    if (auto* warnings = World().Services().Find<platform::LowMemoryWarnings>()) {
        lowMemory_ = warnings->lowMemory.ConnectScoped([this] {
            // Read at each warning, so switching the flag after Start takes effect.
            // crashLogEnabled below is read once, here in Start.
            if (lowMemoryLoggingEnabled)
                Velmora::Event("Application_low_memory",
                               MonitoringUtils::GetInstance().CurrentLevel());
        });
    }
    const auto* crashes = World().Services().Find<platform::CrashReports>();
    if (!crashLogEnabled || !crashes) return;
    if (auto crash = crashes->LastReport()) {
        Velmora::Event("Application_last_crash_log", MonitoringUtils::GetInstance().CurrentLevel(),
                       Params::New().Set("time", crash->time).Set("text", crash->text));
    }
}

void VelmoraCore::Update() {
    if (!monitoringEnabled) return;
    _fps = 1.0f / World().Time().UnscaledDeltaTime();
    // A frame time of zero makes the rate infinite; such a frame gives no sample and leaves the
    // schedule alone.
    if (!std::isfinite(_fps)) return;
    if (World().Time().GameTime() > _nextActionTime) {
        // Advancing by the period, not from the current time, keeps the schedule from drifting.
        // After a stall the samples catch up one per frame: with the next due at 2, a period of 2
        // and game time 7.5, three frames in a row take one (2, 4, 6).
        _nextActionTime += _period;
        // One decimal, ties to even.
        MonitoringUtils::GetInstance().AddSample(std::nearbyint(double(_fps) * 10.0) / 10.0);
    }
}

void VelmoraCore::OnApplicationFocus(bool hasFocus) {
    if (hasFocus)
        FocusGained();
    else
        FocusLost();
}

// The order matters: both records are queued first, the forced delivery then sends what it can,
// and saving comes last so that it catches what remains.
void VelmoraCore::FocusLost() {
    focusLostAt_ = World().Time().RealtimeSinceStartup();
    Log("Focus Lost");
    processQueues = false;
    const std::int64_t now = World().Time().WallClockMilliseconds();
    const auto* device = World().Services().Find<platform::Device>();
    // The session is reported with its end time so far but stays current, so records made while
    // out of focus still carry its start.
    if (currentSession) {
        SessionData& session = *currentSession;
        session.idfa = idfa;
        session.idfv = idfv;
        session.user_tag = RemoteConfig::GetInstance().GetTag();
        session.real_time_since_start_up =
            static_cast<float>(World().Time().RealtimeSinceStartup());
        session.consent_status = consentStatus;
        if (device) session.lang = LanguageCode(device->Language());
        session.end_time = now;
        AddToQueue(session, Endpoints::kSession);
    }
    MonitoringData monitoring;
    monitoring.Fill(*this, SessionStart());
    monitoring.fpsLogs = MonitoringUtils::GetInstance().TakeFpsLog();
    monitoring.currentLevelLog = MonitoringUtils::GetInstance().TakeLevelLog();
    if (device) monitoring.systemMemory = device->SystemMemoryMb();
    AddToQueue(monitoring, Endpoints::kMonitoring);
    // Forced because processQueues was just switched off. It empties _queue, so what is left to
    // save is chiefly retries whose delay has not passed.
    ProcessQueues(true);
    SaveQueues();
}

void VelmoraCore::FocusGained() {
    // Each focus gain replaces the current session, while realSessionId changes only after a long
    // absence.
    SessionData& session = BeginSession();
    const double now = World().Time().RealtimeSinceStartup();
    // With the default interval of 300, an absence of exactly 300 seconds keeps the real session
    // and its record numbering; 301 seconds starts a new one and numbers records from 0 again.
    if (focusLostAt_ && now - *focusLostAt_ > focusInterval) {
        realSessionId = session.start_time;
        eventOrder = 0;
    }
    Log("Focus Gained");
    ReloadSaved();
    processQueues = true;
}

void VelmoraCore::SaveQueues() {
    // Retries come first, then first attempts in their order. If the file cannot be written they
    // all stay in _failedQueue, which may then exceed MAX_FAILED_COUNT; an untried request has
    // lastTryTS 0 and is therefore due at the next delivery.
    for (VelmoraRequest& request : _queue) _failedQueue.push_back(std::move(request));
    _queue.clear();
    const QueueData saved{_failedQueue};
    const std::string text = saved.ToJson(Logger());
    auto* folder = World().Services().Find<platform::DataFolder>();
    std::optional<std::filesystem::path> file;
    if (folder) file = folder->WritableFile(QUEUE_DATA_FILE);
    if (!file) {
        Logger().warn(
            "the unsent requests cannot be saved: no writable data folder; {} stay in "
            "memory",
            _failedQueue.size());
        return;
    }
    CommitOutbox();
    if (auto failure = platform::WriteFileAtomically(*file, text)) {
        Logger().error("the unsent requests cannot be saved ({}: {}); {} stay in memory",
                       failure->step, std::strerror(failure->error), _failedQueue.size());
        return;
    }
    Log("QUEUE -> " + text);
    // Cleared only once the file is written; until then these lists may hold the sole copy of a
    // request the outbox did not take.
    _failedQueue.clear();
    if (outbox_) {
        // Both lists are empty now, and this class takes entries back only from the Spilled and
        // Parked stages. Left as Queued or Retrying, these would not be picked up again.
        outbox_->Reset(platform::OutboxStage::Queued, platform::OutboxStage::Parked);
        outbox_->Reset(platform::OutboxStage::Retrying, platform::OutboxStage::Parked);
    }
}

void VelmoraCore::ReloadSaved() {
    auto* folder = World().Services().Find<platform::DataFolder>();
    if (!folder) return;
    std::optional<std::filesystem::path> file = folder->File(QUEUE_DATA_FILE);
    if (!file) return;
    platform::NoFollowRead read = platform::ReadFileNoFollow(*file);
    // No file is the normal case when nothing was saved.
    if (read.missing) return;
    if (!read.text) {
        // Set aside, so that every focus gain does not refuse it again.
        const auto writable = folder->WritableFile(QUEUE_DATA_FILE);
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
    // Failures reported while away stay, after the saved ones, without repeats.
    std::vector<VelmoraRequest> merged;
    merged.reserve(saved->queue.size() + _failedQueue.size());
    std::set<std::pair<std::string, std::string>> seen;
    // Stays true only if each distinct request in the file is in the outbox. It starts false
    // without one, which also guards the outbox_ use at the end.
    bool allStored = outbox_ != nullptr;
    for (VelmoraRequest& request : saved->queue) {
        // Due at once, however soon the application came back, and to this
        // run's service, wherever the one it was saved for listened.
        request.tryCount = 0;
        // With a count of 0 the delay is 1000 ms, and a last attempt at time 0 lies far longer ago
        // than that.
        request.lastTryTS = 0;
        request.outboxId = 0;
        const std::string endpoint(Endpoints::EndpointOf(request.url));
        request.url = Url(endpoint);
        // A request repeated in the file, same address and same data, is skipped and does not
        // affect allStored.
        if (!seen.emplace(request.url, request.data).second) continue;
        // The outbox already holds what this run or the last one saved; the
        // rest joins it, and reaches the retry list from there.
        if (outbox_ && (outbox_->Find(endpoint, request.data) != 0 ||
                        outbox_->Add(endpoint, request.data, platform::OutboxStage::Parked) != 0))
            continue;
        // Reached without an outbox, or when it did not accept the request. The file is then the
        // only lasting copy and must not be removed below.
        allStored = false;
        merged.push_back(std::move(request));
    }
    if (outbox_) {
        // Counts the failures still in memory too, since they join the list afterwards. With 30
        // listed there is room for 70; with 130 the min keeps the unsigned subtraction at 0
        // instead of wrapping.
        const std::size_t listed = merged.size() + _failedQueue.size();
        TakeParked(merged, MAX_FAILED_COUNT - std::min(listed, MAX_FAILED_COUNT));
    }
    for (VelmoraRequest& request : _failedQueue) {
        if (seen.emplace(request.url, request.data).second) merged.push_back(std::move(request));
    }
    _failedQueue = std::move(merged);
    // Once the outbox holds all of it for good, reading the file again would only repeat it.
    if (allStored && outbox_->Commit()) {
        // The error_code overload reports a failed removal through its argument, so it cannot
        // throw out of a focus change.
        std::error_code ignored;
        if (auto writable = folder->WritableFile(QUEUE_DATA_FILE))
            std::filesystem::remove(*writable, ignored);
    }
}

void VelmoraCore::LoadSettings() {
    if (auto settings = VelmoraSettings::Load(World(), Logger())) {
        GameID = std::move(settings->GameID);
        GameSecret = std::move(settings->GameSecret);
    } else {
        Logger().error(
            "[Velmora SDK]  Velmora SDK settings isn't setup, use Window -> Velmora -> Edit "
            "Settings "
            "to enter your Game ID and Game Secret");
    }
    auto missing = [](const std::string& value, const std::string& placeholder) {
        // A value of only blanks counts as missing, as an empty one does. The placeholder
        // comparison is exact, with no trimming.
        const auto first = value.find_first_not_of(" \t\r\n");
        return first == std::string::npos || value == placeholder;
    };
    if (missing(GameID, defaultGameID) || missing(GameSecret, defaultGameSecret)) {
        Logger().error(
            "[Velmora SDK]  Game ID and Game Secret are not present, make sure you replace them "
            "with "
            "yours using Window -> Velmora -> Edit Settings");
    }
}

// Brings a failed attempt back from the native part into the retry cycle. Post had removed the
// request from its list, so a report that cannot be read puts nothing back there.
void VelmoraCore::FailedRequest(std::string reqJson) {
    std::string error;
    std::optional<VelmoraRequest> request = VelmoraRequest::Parse(reqJson, error);
    if (!request) {
        Logger().error("FailedRequest: the report is not a request ({}); it is dropped", error);
        return;
    }
    // The retry delay counts from this report, not from the moment of sending, so a slow failure
    // still waits its full time.
    request->lastTryTS = World().Time().WallClockMilliseconds();
    // The native part reports the envelope it sent; the retry signs the record afresh.
    engine::ParsedJson envelope = engine::ParseJson(request->data);
    const nlohmann::json* inner = nullptr;
    if (envelope.document && envelope.document->is_object()) {
        // The type is checked first because get<std::string> below throws on a value that is not a
        // string.
        auto found = envelope.document->find("data");
        if (found != envelope.document->end() && found->is_string()) inner = &*found;
    }
    if (!inner) {
        Logger().error("FailedRequest: the request to {} holds no envelope; it is dropped",
                       engine::Quote(request->url));
        return;
    }
    // Post wraps and signs the data again. Keeping the envelope would nest one envelope inside
    // another at every retry.
    request->data = inner->get<std::string>();
    // At 99 waiting the request becomes the hundredth; at 100 it is only parked, and without an
    // outbox it is gone.
    if (_failedQueue.size() < MAX_FAILED_COUNT) {
        Store(*request, platform::OutboxStage::Retrying);
        _failedQueue.push_back(std::move(*request));
    } else {
        Logger().info("Failed Queue size -> {}", _failedQueue.size());
        // Past the cap it waits in the outbox, when there is one, for room in the list.
        Store(*request, platform::OutboxStage::Parked);
    }
}

void VelmoraCore::Store(VelmoraRequest& request, platform::OutboxStage stage) {
    if (!outbox_) return;
    // An id of 0 means not stored. If adding fails, the id stays 0 and the request lives in memory
    // alone.
    if (request.outboxId == 0)
        request.outboxId = outbox_->Add(Endpoints::EndpointOf(request.url), request.data, stage);
    // Needed after an add as well, because Add is given neither the attempt count nor the time.
    if (request.outboxId != 0)
        outbox_->Update(request.outboxId, stage, request.tryCount, request.lastTryTS);
}

std::vector<platform::HttpHeader> VelmoraCore::RequestHeaders(
    std::string_view authorization) const {
    return {{"Content-Type", "application/json"},
            {"Authorization", std::string(authorization)},
            {"GameID", GameID}};
}

void VelmoraCore::OnEndOfFrame() {
    // A count noted in a quiet stretch is not held back until the next drop.
    ReportDropped(false);
    ProcessQueues(false);
}

std::int64_t VelmoraCore::RetryDelayMilliseconds(std::int32_t tryCount) {
    // A negative count (a hand-edited file) waits as a first failure would.
    const int exponent = tryCount < 0 ? 1 : tryCount % 6;
    // Count 5 gives 32000 ms; count 6 has remainder 0 and gives 1000 ms; count -3 uses exponent 1
    // and gives 2000 ms.
    return (std::int64_t(1) << exponent) * 1000;
}

void VelmoraCore::ProcessQueues(bool force) {
    if (!force && (!processQueues || !sdkIsReady)) return;
    // Done before the loops, so entries taken from the outbox can go out in this same run.
    TakeFromOutbox();
    const std::int64_t now = World().Time().WallClockMilliseconds();
    // From the last to the first, so a removal leaves the rest in place.
    for (std::size_t i = _failedQueue.size(); i-- > 0;) {
        // The wait must be exceeded, not just reached: after one attempt, 2000 ms since the last
        // try still waits and 2001 ms goes out.
        if (now - _failedQueue[i].lastTryTS <= RetryDelayMilliseconds(_failedQueue[i].tryCount))
            continue;
        VelmoraRequest due = std::move(_failedQueue[i]);
        // A request leaves its list before it is posted, so it is never both waiting and in flight
        // here; only FailedRequest brings it back.
        _failedQueue.erase(_failedQueue.begin() + static_cast<std::ptrdiff_t>(i));
        Post(std::move(due));
    }
    while (!_queue.empty()) {
        VelmoraRequest next = std::move(_queue.front());
        _queue.pop_front();
        Post(std::move(next));
    }
}

template <class List>
void VelmoraCore::Append(List& list, std::vector<platform::OutboxEntry> entries) const {
    for (platform::OutboxEntry& entry : entries) {
        // The address is rebuilt from the endpoint and this run's base. Count and time come along,
        // so a parked failure resumes its delay where it stood.
        list.push_back(VelmoraRequest{Url(Endpoints::EndpointOf(entry.endpoint)),
                                      std::move(entry.data), entry.tryCount, entry.lastTryTS,
                                      entry.id});
    }
}

// Needs an outbox: both callers check outbox_ first.
void VelmoraCore::TakeParked(std::vector<VelmoraRequest>& list, std::size_t room) {
    Append(list,
           outbox_->Take(platform::OutboxStage::Parked, platform::OutboxStage::Retrying, room));
}

void VelmoraCore::TakeFromOutbox() {
    if (!outbox_) return;
    TakeParked(_failedQueue, MAX_FAILED_COUNT - std::min(_failedQueue.size(), MAX_FAILED_COUNT));
    // First attempts wait while a queue's worth is still in flight, so that a
    // slow service does not pile them up in memory.
    const auto cap = static_cast<std::size_t>(std::max(maxQueueSize, 1));
    if (outbox_->Count(platform::OutboxStage::Sent) < maxQueueSize) {
        // Only the free places are filled: a queue of 9990 under a cap of 10000 takes at most 10,
        // and a full one takes none.
        Append(_queue, outbox_->Take(platform::OutboxStage::Spilled, platform::OutboxStage::Queued,
                                     cap - std::min(_queue.size(), cap)));
    }
}

void VelmoraCore::Post(VelmoraRequest request) {
    const std::int64_t now = World().Time().WallClockMilliseconds();
    // Whole records: only at the level a developer turns on.
    if (debug) {
        // Written before the count and time change, so it shows the attempts already made and the
        // milliseconds since the last one.
        Logger().debug("{} - {} -> {} : {}", request.tryCount, now - request.lastTryTS, request.url,
                       request.data);
    }
    // Stops at the largest value, since overflowing a signed integer is undefined behaviour.
    if (request.tryCount < std::numeric_limits<std::int32_t>::max()) ++request.tryCount;
    request.lastTryTS = now;
    // Marked before the hand-over, so that TakeFromOutbox counts it among the requests in flight.
    if (outbox_ && request.outboxId != 0)
        outbox_->Update(request.outboxId, platform::OutboxStage::Sent, request.tryCount, now);
    // Signed at each attempt with the current session start, so a retry may carry a later
    // session's stamp than its record does.
    const SignedBody body = SignEnvelope(request.data, SessionStart(), GameSecret, Logger());
    if (native_)
        native_->VelmoraPost(request.url, body.body, GameID, body.authorization, request.tryCount,
                             request.outboxId);
}

void VelmoraCore::CommitOutbox() {
    if (outbox_) outbox_->Commit();
}

void VelmoraCore::Log(std::string_view message) {
    // Saved lists are whole records, identities included: debug level, as the post line.
    if (debug) Logger().debug("{}", message);
}

void VelmoraCore::OnDestroy() {
    // Forced, because no later frame would report a count still held back by the one-second limit.
    ReportDropped(true);
    engine::WorldInstance<VelmoraCore>::Release(World(), *this);
}

void VelmoraCore::AcceptGDPR() {
    openResponse.consent_required = false;
    openResponse.consent_status = true;
}

void VelmoraCore::AddToQueue(VelmoraRequest request) {
    const auto cap = static_cast<std::size_t>(std::max(maxQueueSize, 1));
    if (outbox_) {
        // Behind requests already spilled, so that first attempts keep their order.
        const bool spill =
            _queue.size() >= cap || outbox_->Count(platform::OutboxStage::Spilled) > 0;
        request.outboxId =
            outbox_->Add(Endpoints::EndpointOf(request.url), request.data,
                         spill ? platform::OutboxStage::Spilled : platform::OutboxStage::Queued);
        // A stored spill stays out of memory until TakeFromOutbox has room. If storing failed, the
        // request goes on into the memory queue instead.
        if (spill && request.outboxId != 0) {
            Announce(request);
            return;
        }
    }
    _queue.push_back(std::move(request));
    // Room is made from the front, so the newest request survives. With cap 3 and a fourth pushed,
    // the first leaves.
    while (_queue.size() > cap) {
        const VelmoraRequest& oldest = _queue.front();
        // An entry with an id returns to the Spilled stage and can be taken again later; one
        // without is lost and counted for ReportDropped.
        if (outbox_ && oldest.outboxId != 0)
            outbox_->Update(oldest.outboxId, platform::OutboxStage::Spilled, 0, 0);
        else
            ++droppedUnreported_;
        _queue.pop_front();
    }
    ReportDropped(false);
    // The back is the request just added: the cap is at least 1, so the loop above cannot have
    // removed it.
    Announce(_queue.back());
}

void VelmoraCore::Announce(const VelmoraRequest& request) {
    if (requestQueued.Count() == 0) return;
    // The argument may refer to an element of _queue, which a listener that drains the queue would
    // destroy during the call.
    const VelmoraRequest queued = request;
    requestQueued.Emit(queued);
}

void VelmoraCore::AddToQueue(const BaseData& record, std::string_view endpoint) {
    // The zeros mark a request that has not been tried; its outbox id is set in the overload
    // above.
    AddToQueue(VelmoraRequest{Url(endpoint), record.ToJson(Logger()), 0, 0});
}

const SessionData* VelmoraCore::GetCurrentSession() const {
    // Points into currentSession, so it should not be kept across a BeginSession, which replaces
    // that object.
    return currentSession ? &*currentSession : nullptr;
}

SessionData& VelmoraCore::BeginSession() {
    // The previous session is discarded without being queued; FocusLost is where a session gets
    // reported.
    SessionData& session = currentSession.emplace();
    session.start_time = World().Time().WallClockMilliseconds();
    session.Fill(*this, session.start_time);
    return session;
}

std::int64_t VelmoraCore::SessionStart() const {
    return currentSession ? currentSession->start_time : 0;
}

std::int32_t VelmoraCore::TakeOrder() {
    const std::int32_t order = eventOrder;
    // Wraps after 2^31 records rather than overflow.
    eventOrder = static_cast<std::int32_t>(static_cast<std::uint32_t>(order) + 1u);
    return order;
}

spdlog::logger& VelmoraCore::Logger() {
    // Fetched at first use and then kept, so it can be called from any method without a set-up
    // step.
    if (!log_) log_ = World().Log("Velmora");
    return *log_;
}

void VelmoraCore::ReportDropped(bool force) {
    if (droppedUnreported_ == 0) return;
    const double now = World().Time().RealtimeSinceStartup();
    // The count is kept when the line is held back. If 3 drops are reported at 10.0 s and 5 more
    // follow at 10.4 s, those 5 appear in the first report from 11.0 s on.
    if (!force && lastDropReport_ && now - *lastDropReport_ < 1.0) return;
    Logger().warn("the queue holds at most {} requests: dropped the {} oldest", maxQueueSize,
                  droppedUnreported_);
    droppedUnreported_ = 0;
    lastDropReport_ = now;
}

}  // namespace VelmoraSDK

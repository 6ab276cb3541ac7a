#pragma once

#include "engine/Behaviour.h"
#include "engine/Connection.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "game/services/BaseData.h"
#include "game/services/OpenResponse.h"
#include "game/services/SessionData.h"
#include "game/services/VelmoraAndroid.h"
#include "game/services/VelmoraRequest.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/HttpClient.h"

#include <spdlog/logger.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VelmoraSDK {

// The analytics SDK's long-lived behaviour: the identity copied into every
// record header, the record counter, the current session and the queue of
// requests waiting for their first attempt. One per world, kept across scene
// loads; a later copy destroys its own object.
class VelmoraCore : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<VelmoraCore>& type);

    // The registered core of the current world, or none.
    static VelmoraCore* Instance();

    // Failure reports beyond this many waiting for a retry are dropped.
    static constexpr std::size_t MAX_FAILED_COUNT = 100;
    // The core's own lines (posts, queue files, focus) are written only while
    // on, and at debug level.
    static inline bool debug = true;

    // Milliseconds a request that failed its `tryCount`th attempt waits before
    // the next: 2^(tryCount mod 6) seconds (2, 4, 8, 16, 32, then 1 again).
    static std::int64_t RetryDelayMilliseconds(std::int32_t tryCount);

    // Sent in the "GameID" header; signs every body with GameSecret, which is
    // never sent, logged or written anywhere. Both come from the settings
    // resource; a value equal to its placeholder counts as missing.
    std::string GameID;
    std::string GameSecret;
    std::string defaultGameID;
    std::string defaultGameSecret;

    // Copied into every record header.
    std::string idfa;
    std::string idfv;
    std::string adjustId;
    std::string buildNumber;
    std::string userId;
    std::string consentStatus = "NotDetermined";
    std::vector<MirrorDataItem> mirrorData;
    std::int64_t realSessionId = 0;
    // Every record takes the next number (TakeOrder).
    std::int32_t eventOrder = 0;
    // None until the first session begins.
    std::optional<SessionData> currentSession;
    // The open answer in use: the service's, the cached one, or one made from defaults.
    OpenResponse openResponse;
    // The start-up's open request has not been answered yet.
    bool openRequestWaiting = false;
    // The answer in use came from the service (directly, or as "no change").
    bool openRequestSucceded = false;
    // The service's last answer to the purchase status question.
    bool isIapBanned = false;
    // As the loader asked for them; the start-up reads them.
    bool isOldUser = false;
    bool gdprSupported = false;
    // Requests waiting beyond this many push out the oldest (a scene field).
    std::int32_t maxQueueSize = 10'000;
    // Delivery is allowed (off while the application is out of focus).
    bool processQueues = false;
    // The start-up has finished; nothing is sent before.
    bool sdkIsReady = false;
    // Performance samples: one every `_period` seconds of game time.
    bool monitoringEnabled = true;
    float _nextActionTime = 0;
    float _period = 2.0f;
    float _fps = 0;
    // An absence longer than this, in seconds of real time, starts a new real session.
    double focusInterval = 300;
    // Reports of the platform's low-memory warnings and of the last run's crash.
    bool lowMemoryLoggingEnabled = false;
    bool crashLogEnabled = false;

    // Raised for every request queued, once it is in the queue. Listeners get
    // their own copy, so one that drains the queue leaves the others theirs.
    engine::Signal<const VelmoraRequest&> requestQueued{"requestQueued"};

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEndOfFrame() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

    // The start-up: identity, versions, the social SDK, then the open
    // request and its answer over the next frames. Once per process.
    void Init(bool isOldUser, bool gdprSupported);
    const OpenResponse& GetOpenResponse() const { return openResponse; }
    // The player accepted the consent screen: the answer in use says so.
    void AcceptGDPR();
    // The platform's tracking consent, as the native part reports it by name.
    void setConsentStatus(std::string status);
    void sendUiConsentStatus(std::string status);
    // The last tracking consent the native part reported.
    const std::string& ConsentResult() const { return consentResult_; }

    // Retries that are due, then every new request, to the native part; only
    // while delivery is allowed and the start-up has finished, unless forced.
    void ProcessQueues(bool force);
    // The core's own line, written at debug level while `debug` is on.
    void Log(std::string_view message);

    // A failed attempt reported by the native part: the request as JSON, its
    // data still the envelope that was sent. Kept for a retry, up to
    // MAX_FAILED_COUNT.
    void FailedRequest(std::string reqJson);
    const std::vector<VelmoraRequest>& FailedQueue() const { return _failedQueue; }

    // The native part; none on a copy that removed itself.
    VelmoraAndroid* Native() { return native_.get(); }
    // The three headers of a signed POST.
    std::vector<platform::HttpHeader> RequestHeaders(std::string_view authorization) const;

    void AddToQueue(VelmoraRequest request);
    // The record's JSON text, queued to the endpoint under the base address.
    void AddToQueue(const BaseData& record, std::string_view endpoint);
    std::deque<VelmoraRequest>& Queue() { return _queue; }
    std::string Url(std::string_view endpoint) const { return baseUrl_ + std::string(endpoint); }

    const SessionData* GetCurrentSession() const;
    // A new current session starting now, its header filled with that start.
    SessionData& BeginSession();
    // What records are stamped with: the current session's start, or 0 before
    // the first session (such records are still queued, not lost).
    std::int64_t SessionStart() const;

    // The counter's value for a new record; the counter moves on by one.
    std::int32_t TakeOrder();
    spdlog::logger& Logger();

private:
    // Raises requestQueued for the request.
    void Announce(const VelmoraRequest& request);
    // The request's place in the outbox, added when it has none; nothing without an outbox.
    void Store(VelmoraRequest& request, platform::OutboxStage stage);
    // Waiting requests from the outbox, as far as the two lists have room.
    void TakeFromOutbox();
    // Up to `room` failed requests from the outbox onto the end of `list`.
    void TakeParked(std::vector<VelmoraRequest>& list, std::size_t room);
    // Stored requests onto the end of `list`, addressed to this run's service.
    template <class List>
    void Append(List& list, std::vector<platform::OutboxEntry> entries) const;
    // What was queued becomes durable before a slow write of the core's own,
    // so a kill during that write loses none of it.
    void CommitOutbox();
    engine::Routine StartupRoutine(bool oldUser);
    // Raises onInitialized, begins the session and sends the open request.
    void OpenRequest();
    void OpenAnswered(const platform::HttpResponse& response);
    // The answer's internal settings as the core's own fields.
    void ApplyInternalConfig();
    // Sends the tracking-consent events; the result event only when asked.
    void ConsentChanged(std::string status, std::string_view changeEvent, bool sendResult);
    // Logs the requests dropped since the last report, at most once a second
    // of real time unless forced.
    void ReportDropped(bool force);
    // The identity from the settings resource; what is missing is logged.
    void LoadSettings();
    // Hands the request to the native part, signed; it comes back only if it fails.
    void Post(VelmoraRequest request);
    void FocusLost();
    void FocusGained();
    // Everything unsent goes to the saved list; kept in memory when it cannot be written.
    void SaveQueues();
    // The saved list joins the retries, each due at once.
    void ReloadSaved();

    std::deque<VelmoraRequest> _queue;
    std::vector<VelmoraRequest> _failedQueue;
    std::unique_ptr<VelmoraAndroid> native_;
    // Where unsent requests outlive the process; none without a data folder.
    platform::AnalyticsOutbox* outbox_ = nullptr;
    std::string baseUrl_;
    std::shared_ptr<spdlog::logger> log_;
    std::int64_t droppedUnreported_ = 0;
    std::optional<double> lastDropReport_;
    // Real time at the last focus loss, for the real-session rule.
    std::optional<double> focusLostAt_;
    std::optional<engine::Connection> lowMemory_;
    bool startupBegun_ = false;
    // The start-up stopped waiting for the open answer; a later one only goes to the cache.
    bool openWaitOver_ = false;
    std::string cachedOpenResponse_;
    std::string consentResult_;
};

}  // namespace VelmoraSDK

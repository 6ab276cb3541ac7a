#pragma once

#include "engine/Behaviour.h"
#include "engine/Connection.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "game/services/analytics/Delivery.h"
#include "game/services/analytics/Monitoring.h"
#include "game/services/analytics/OpenAnswers.h"
#include "game/services/analytics/Params.h"
#include "game/services/analytics/Sessions.h"
#include "game/services/analytics/VelmoraAndroid.h"
#include "game/services/analytics/records/BaseData.h"
#include "game/services/analytics/records/OpenResponse.h"
#include "game/services/analytics/records/SessionData.h"
#include "game/services/analytics/records/VelmoraRequest.h"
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

struct VelmoraState;

// The analytics SDK's long-lived behaviour, as the game and its scenes know
// it: its fields, its operations by name, the identity copied into every
// record header. The work is done by plain parts it holds and hands the
// world's clocks: Delivery (the lists, the outbox, the saved list, the
// back-off), Sessions, Monitoring and the start-up's answer rule
// (OpenAnswers). One per world, kept across scene loads; a later copy
// destroys its own object.
class VelmoraCore : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<VelmoraCore>& type);

    // The registered core of the current world, or none.
    static VelmoraCore* Instance();

    // Failure reports beyond this many waiting for a retry wait in the outbox.
    static constexpr std::size_t MAX_FAILED_COUNT = Delivery::MAX_FAILED_COUNT;

    // The core's own lines (posts, queue files, focus) are written only while
    // on, and at debug level. A scene field, so a build can turn them off.
    bool debug = true;

    // Sent in the "GameID" header; signs every body with GameSecret, which is
    // never sent, logged or written anywhere. Both come from the host's
    // VelmoraIdentity, or else the settings resource; a value equal to its
    // placeholder counts as missing.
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
    // The current and the real session, and the record counter.
    Sessions sessions;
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
    Monitoring monitoring;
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
    // Sends an event of the SDK or the game: the record made, stamped and queued.
    void Event(std::string_view type, std::int32_t level, const Params& params = {});
    // The core's own line, written at debug level while `debug` is on.
    void Log(std::string_view message);

    // A failed attempt reported by the native part: the request as JSON, its
    // data still the envelope that was sent. Kept for a retry, up to
    // MAX_FAILED_COUNT.
    void FailedRequest(std::string reqJson);
    const std::vector<VelmoraRequest>& FailedQueue() const { return delivery_->FailedQueue(); }

    // The native part; none on a copy that removed itself.
    VelmoraAndroid* Native() { return native_.get(); }
    // The three headers of a signed POST.
    std::vector<platform::HttpHeader> RequestHeaders(std::string_view authorization) const;

    void AddToQueue(VelmoraRequest request);
    // The record's JSON text, queued to the endpoint under the base address.
    void AddToQueue(const BaseData& record, std::string_view endpoint);
    std::deque<VelmoraRequest>& Queue() { return delivery_->Queue(); }
    std::string Url(std::string_view endpoint) const { return delivery_->Url(endpoint); }

    const SessionData* GetCurrentSession() const;
    // A new current session starting now, its header filled with that start.
    SessionData& BeginSession();
    std::int64_t SessionStart() const { return sessions.Start(); }
    // A record's header, stamped now in the current session with the next number.
    void Stamp(BaseData& record);
    // The same in a session of the caller's.
    void Stamp(BaseData& record, std::int64_t sessionId);

    spdlog::logger& Logger();
    // The SDK's shared state in the core's world.
    VelmoraState& State();
    const VelmoraState& State() const;

private:
    // Raises requestQueued for the request.
    void Announce(const VelmoraRequest& request);
    // What was queued becomes durable before a slow write of the core's own,
    // so a kill during that write loses none of it.
    void CommitOutbox();
    engine::Routine StartupRoutine(bool oldUser);
    // Raises onInitialized, begins the session and sends the open request.
    void OpenRequest();
    void OpenAnswered(const platform::HttpResponse& response);
    // An answer with nothing of its own, its sections the settings in use.
    OpenResponse Blank() const;
    // The answer's internal settings as the core's own fields.
    void ApplyInternalConfig();
    // Sends the tracking-consent events; the result event only when asked.
    void ConsentChanged(std::string status, std::string_view changeEvent, bool sendResult);
    // The identity the host gave, or the settings resource's; what is missing is logged.
    void LoadSettings();
    // Hands the request to the native part, signed; it comes back only if it fails.
    void Send(const VelmoraRequest& request);
    void FocusLost();
    void FocusGained();
    // Everything unsent goes to the saved list; kept in memory when it cannot be written.
    void SaveQueues();
    // The saved list joins the retries, each due at once.
    void ReloadSaved();

    std::unique_ptr<VelmoraAndroid> native_;
    std::shared_ptr<spdlog::logger> log_;
    // Made when the core wakes, over the world's outbox when it has one.
    std::unique_ptr<Delivery> delivery_;
    OpenAnswers openAnswers_;
    std::optional<engine::Connection> lowMemory_;
    bool startupBegun_ = false;
    std::string consentResult_;
    // Found among the world's linked SDKs when the core wakes.
    std::string adSdkVersion_;
};

}  // namespace VelmoraSDK

#include "game/services/VelmoraCore.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/Quote.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "game/state/BuildSettings.h"
#include "platform/Device.h"

#include <algorithm>
#include <utility>

namespace VelmoraSDK {

namespace {
// The world's registered core; a world holds one of these once a core woke.
struct Registration {
    engine::Ref<VelmoraCore> instance;
};
}  // namespace

void VelmoraCore::Describe(engine::ComponentTypeBuilder<VelmoraCore>& type) {
    type.Field("maxQueueSize", &VelmoraCore::maxQueueSize);
}

VelmoraCore* VelmoraCore::Instance() {
    engine::Engine* world = engine::Engine::CurrentOrNull();
    if (!world) return nullptr;
    const Registration* registration = world->Services().Find<Registration>();
    return registration ? registration->instance.Get() : nullptr;
}

void VelmoraCore::Awake() {
    auto& registration = World().Services().GetOrCreate<Registration>();
    if (registration.instance) {
        World().Destroy(Owner());
        return;
    }
    registration.instance = this;
    World().DontDestroyOnLoad(Owner());
    if (const auto* settings = World().Services().Find<game::BuildSettings>())
        baseUrl_ = settings->analyticsBaseUrl;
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
    // Seam (native bridge): the native controller is created here.
}

void VelmoraCore::OnEndOfFrame() {
    // A count noted in a quiet stretch is not held back until the next drop.
    ReportDropped(false);
    // Seam (sending): the queues are processed here, after the frame's updates.
}

void VelmoraCore::OnDestroy() {
    ReportDropped(true);
    auto* registration = World().Services().Find<Registration>();
    if (registration && registration->instance.Get() == this) registration->instance = nullptr;
}

void VelmoraCore::Init(bool oldUser, bool supported) {
    isOldUser = oldUser;
    gdprSupported = supported;
    // Seam (start-up): the open request and the start-up routine begin here.
}

void VelmoraCore::AddToQueue(VelmoraRequest request) {
    _queue.push_back(std::move(request));
    while (_queue.size() > static_cast<std::size_t>(std::max(maxQueueSize, 1))) {
        _queue.pop_front();
        ++droppedUnreported_;
    }
    ReportDropped(false);
    if (requestQueued.Count() > 0) {
        const VelmoraRequest queued = _queue.back();
        requestQueued.Emit(queued);
    }
}

void VelmoraCore::AddToQueue(const BaseData& record, std::string_view endpoint) {
    AddToQueue(VelmoraRequest{Url(endpoint), record.ToJson(Logger()), 0, 0});
}

const SessionData* VelmoraCore::GetCurrentSession() const {
    return currentSession ? &*currentSession : nullptr;
}

SessionData& VelmoraCore::BeginSession() {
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
    if (!log_) log_ = World().Log("Velmora");
    return *log_;
}

void VelmoraCore::ReportDropped(bool force) {
    if (droppedUnreported_ == 0) return;
    const double now = World().Time().RealtimeSinceStartup();
    if (!force && lastDropReport_ && now - *lastDropReport_ < 1.0) return;
    Logger().warn("the queue holds at most {} requests: dropped the {} oldest", maxQueueSize,
                  droppedUnreported_);
    droppedUnreported_ = 0;
    lastDropReport_ = now;
}

}  // namespace VelmoraSDK

/*
 * Wraps the platform's controller so that the core need not care whether one exists. The
 * constructor makes it or logs why it could not, and the object stays usable either way: texts
 * come back empty, dialogs do nothing, and a post turns into a failure report that reaches the
 * core like one from the native part.
 */
#include "game/services/analytics/VelmoraAndroid.h"

#include "engine/Engine.h"
#include "engine/ExceptionText.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/ObjectStore.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"
#include "engine/Time.h"

#include <utility>

namespace VelmoraSDK {

VelmoraAndroid::VelmoraAndroid(engine::Engine& world, std::string receiverName)
    : world_(world), receiver_(std::move(receiverName)), log_(world.Log("Velmora")) {
    auto* native = world.Services().Find<platform::AnalyticsNative>();
    if (!native) {
        log_->error(
            "the native controller cannot be created: this host has no analytics native part");
        return;
    }
    // Nothing thrown by the native part leaves the constructor, so the core's own set-up goes on
    // without a controller.
    try {
        controller_ = native->Create(receiver_);
    } catch (...) {
        log_->error("the native controller cannot be created: {}",
                    engine::EscapeControl(engine::ExceptionText(std::current_exception())));
        return;
    }
    if (!controller_)
        log_->error("the native controller cannot be created: the native part made none");
}

void VelmoraAndroid::VelmoraPost(std::string_view url, std::string_view body,
                                 std::string_view gameID, std::string_view authToken,
                                 std::int32_t tryCount, std::int64_t outboxId) {
    if (controller_) {
        controller_->VelmoraPost(url, body, gameID, authToken, tryCount, outboxId);
        return;
    }
    // Reported as the native part would, on a later frame, so the core keeps it for a retry.
    const std::string report = platform::FailureReport(
        url, body, tryCount, world_.Time().WallClockMilliseconds(), outboxId);
    // Reporting at once would reach Delivery::Failed while Delivery::Process is still in its send
    // call. The task copies the name and the logger instead of holding this object, which may be
    // gone by then; the world is held by reference and must outlive its queued tasks.
    world_.MainThread().Post([&world = world_, receiver = receiver_, report, log = log_] {
        // Looked up by name when the task runs, so an object renamed or removed in between is not
        // found.
        if (engine::SceneObject* core = world.Objects().Find(receiver)) {
            core->SendMessage("FailedRequest", report);
        } else {
            log->error("a failed post has no receiver {}; it is lost", engine::Quote(receiver));
        }
    });
}

std::string VelmoraAndroid::FetchAdId() const {
    return controller_ ? controller_->FetchAdId() : std::string();
}

std::string VelmoraAndroid::GetBuildNumber() const {
    return controller_ ? controller_->GetBuildNumber() : std::string();
}

void VelmoraAndroid::ShowAlertDialog(std::string_view title, std::string_view message) {
    if (controller_) controller_->ShowAlertDialog(title, message);
}

void VelmoraAndroid::ShowForceUpdate(std::string_view title, std::string_view message) {
    if (controller_) controller_->ShowForceUpdate(title, message);
}

}  // namespace VelmoraSDK

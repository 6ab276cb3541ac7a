/*
 * Sends analytics posts through the HTTP client and settles each by its answer. Create hands out
 * controllers that share one set of services and one settled signal. A post's callback runs later
 * and takes one of two ways: an accepted or finally refused post leaves the outbox and is
 * announced through the signal, while any other failure keeps its outbox entry and goes back as a
 * message to the scene object named at creation. The identity and dialog calls are passed straight
 * on.
 */
#include "platform/desktop/DesktopAnalyticsNative.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/Quote.h"
#include "engine/Time.h"

#include <string>
#include <utility>

namespace platform {

namespace {

// Bound to one receiver name, to which its failed posts go back. It keeps no record of the posts
// in flight: what a callback needs travels inside that callback.
class DesktopAnalyticsController : public AnalyticsController {
public:
    DesktopAnalyticsController(engine::Engine& world, std::shared_ptr<HttpClient> http,
                               std::shared_ptr<const Device> device,
                               std::shared_ptr<NativeDialogs> dialogs,
                               std::shared_ptr<AnalyticsOutbox> outbox,
                               std::shared_ptr<engine::Signal<const SettledPost&>> settled,
                               std::string receiver)
        : world_(world),
          http_(std::move(http)),
          device_(std::move(device)),
          dialogs_(std::move(dialogs)),
          outbox_(std::move(outbox)),
          settled_(std::move(settled)),
          receiver_(std::move(receiver)) {}

    // The views may end with this call while the answer comes later, so url and body are copied
    // twice: into the request, and into the callback, which needs them for the signal or the
    // failure report. An outboxId of 0 stands for a post without an outbox entry.
    void VelmoraPost(std::string_view url, std::string_view body, std::string_view gameId,
                     std::string_view authToken, std::int32_t tryCount,
                     std::int64_t outboxId) override {
        HttpRequest request{std::string(url),
                            {{"Content-Type", "application/json"},
                             {"Authorization", std::string(authToken)},
                             {"GameID", std::string(gameId)}},
                            std::string(body)};
        // The report needs nothing of this controller: the world delivers it,
        // so the world is there when it runs.
        http_->Post(std::move(request),
                    [&world = world_, outbox = outbox_, settled = settled_, receiver = receiver_,
                     url = std::string(url), body = std::string(body), tryCount,
                     outboxId](const HttpResponse& response) {
                        const bool rejected = RejectedForGood(response);
                        if (rejected) {
                            world.Log("VelmoraNative")
                                ->warn(
                                    "the service refused the post to {} for good (status {}); "
                                    "it is dropped",
                                    engine::Quote(url, 200), response.status);
                        }
                        if (response.Succeeded() || rejected) {
                            // Removed before the signal is raised, so a listener runs when the
                            // entry is already gone.
                            if (outbox && outboxId != 0) outbox->Remove(outboxId);
                            // The url and body views point into this callback's own strings, so a
                            // listener that keeps them must copy them.
                            settled->Emit({url, body, !rejected});
                            return;
                        }
                        // The outbox entry stays, and its id goes along with the report so that a
                        // retry can refer to the same entry.
                        Report(world, receiver, url, body, tryCount, outboxId, response);
                    });
    }

    std::string FetchAdId() const override { return device_->AdvertisingId(); }
    std::string GetBuildNumber() const override { return device_->BuildNumber(); }

    void ShowAlertDialog(std::string_view title, std::string_view message) override {
        dialogs_->ShowAlert(title, message);
    }
    void ShowForceUpdate(std::string_view title, std::string_view message) override {
        dialogs_->ShowUpdatePrompt(title, message);
    }

private:
    // A malformed or unsigned body is refused again on every retry; a timeout
    // (408) or a "too many" (429) may pass later.
    static bool RejectedForGood(const HttpResponse& response) {
        // With an answer, 400 and 404 give true, while 408, 429 and 503 give false. Without an
        // answer the result is false whatever the status field holds, so a lost connection never
        // drops a post.
        return response.Answered() && response.status >= 400 && response.status < 500 &&
               response.status != 408 && response.status != 429;
    }

    // Static, so that it cannot touch a controller that may be gone by the time the answer
    // arrives.
    static void Report(engine::Engine& world, const std::string& receiver, const std::string& url,
                       const std::string& body, std::int32_t tryCount, std::int64_t outboxId,
                       const HttpResponse& response) {
        auto log = world.Log("VelmoraNative");
        const std::string why = response.Answered() ? "status " + std::to_string(response.status)
                                                    : engine::Quote(response.error, 200);
        log->warn("post to {} failed, try {}: {}", engine::Quote(url, 200), tryCount, why);
        // Looked up by name at the time of the failure, not held since the post, because the
        // object may have gone or been replaced during the transfer.
        engine::SceneObject* object = world.Objects().Find(receiver);
        if (!object) {
            log->error("the failed post to {} has nobody to go back to: no active object {}",
                       engine::Quote(url, 200), engine::Quote(receiver));
            // Only the message is lost here: nothing was removed from the outbox, so an entry the
            // post had is still there.
            return;
        }
        // The time in the report is that of the failure, not that of the post.
        object->SendMessage(
            "FailedRequest",
            FailureReport(url, body, tryCount, world.Time().WallClockMilliseconds(), outboxId));
    }

    // Held by reference, also by the callbacks, so the world must outlive both.
    engine::Engine& world_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<const Device> device_;
    std::shared_ptr<NativeDialogs> dialogs_;
    // May be null, so it is tested before each use.
    std::shared_ptr<AnalyticsOutbox> outbox_;
    std::shared_ptr<engine::Signal<const SettledPost&>> settled_;
    std::string receiver_;
};

}  // namespace

DesktopAnalyticsNative::DesktopAnalyticsNative(engine::Engine& world,
                                               std::shared_ptr<HttpClient> http,
                                               std::shared_ptr<const Device> device,
                                               std::shared_ptr<NativeDialogs> dialogs,
                                               std::shared_ptr<AnalyticsOutbox> outbox)
    : world_(world),
      http_(std::move(http)),
      device_(std::move(device)),
      dialogs_(std::move(dialogs)),
      outbox_(std::move(outbox)) {}

// Each controller gets the same settled signal, so one listener on Settled() hears the posts of
// all of them.
std::unique_ptr<AnalyticsController> DesktopAnalyticsNative::Create(std::string_view receiverName) {
    return std::make_unique<DesktopAnalyticsController>(world_, http_, device_, dialogs_, outbox_,
                                                        settled_, std::string(receiverName));
}

}  // namespace platform

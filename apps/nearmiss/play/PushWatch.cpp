/*
 * Listens to the push signals and turns them into report lines and summary counts. Permission
 * changes, opened notifications and registration changes are reported as they arrive, while
 * prompts are only counted and wait for PlayerMoved. The final permission is read from the service
 * in Closed.
 */
#include "apps/nearmiss/play/PushWatch.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"
#include "game/services/push/PushEvents.h"

namespace cli {

PushWatch::PushWatch(engine::Engine& world, PlayReport& report, PlaySummary& summary)
    : world_(world), report_(report), summary_(summary) {
    StudioQuillon::PushEvents& push = StudioQuillon::PushEvents::Of(world);
    // Held back, so a permission change announced before the next PlayerMoved gets its line ahead
    // of the prompt's.
    prompted_ = push.prompted.ConnectScoped([this] { ++heldPrompts_; });
    permission_ = push.permissionChanged.ConnectScoped(
        [this](platform::PushPermission now, platform::PushPermission before) {
            PushLine line;
            line.event = "permission";
            line.permission = static_cast<int>(now);
            line.from = static_cast<int>(before);
            report_.Push(line);
        });
    opened_ = push.notificationOpened.ConnectScoped(
        [this](const platform::PushNotification& notification) {
            ++summary_.notificationsOpened;
            PushLine line;
            line.event = "opened";
            line.title = notification.title;
            line.subtitle = notification.subtitle;
            line.body = notification.body;
            report_.Push(line);
        });
    subscription_ =
        push.subscriptionChanged.ConnectScoped([this](const platform::PushSubscriptionState& now) {
            PushLine line;
            line.event = "subscription";
            line.userId = now.userId;
            line.subscribed = now.subscribed;
            report_.Push(line);
        });
}

// Writes one line for each held prompt and leaves the counter at 0, so none is reported twice.
void PushWatch::PlayerMoved() {
    for (; heldPrompts_ > 0; --heldPrompts_) {
        ++summary_.pushPrompts;
        PushLine line;
        line.event = "prompt";
        report_.Push(line);
    }
}

// When no push service is registered, the summary keeps its permission of 0.
void PushWatch::Closed() {
    if (const auto* push = world_.Services().Find<platform::PushNotifications>())
        summary_.pushPermission = static_cast<int>(push->Permission());
}

}  // namespace cli

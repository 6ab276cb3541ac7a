#include "apps/nearmiss/play/PushWatch.h"

#include "platform/simulated/SimulatedPushNotifications.h"

namespace cli {

PushWatch::PushWatch(platform::SimulatedPushNotifications& push, PlayReport& report,
                     PlaySummary& summary)
    : push_(push), report_(report), summary_(summary), prompts_(push.promptsShown) {
    permission_ = push.permissionChanged.ConnectScoped(
        [this](platform::PushPermission now, platform::PushPermission before) {
            PushLine line;
            line.event = "permission";
            line.permission = static_cast<int>(now);
            line.from = static_cast<int>(before);
            report_.Push(line);
        });
    opened_ = push.notificationOpened.ConnectScoped(
        [this](const platform::NotificationOpenedResult& opened) {
            ++summary_.notificationsOpened;
            PushLine line;
            line.event = "opened";
            line.title = opened.notification.title;
            line.subtitle = opened.notification.subtitle;
            line.body = opened.notification.body;
            report_.Push(line);
        });
    subscription_ = push.subscriptionChanged.ConnectScoped(
        [this](const platform::PushSubscriptionState& now, const platform::PushSubscriptionState&) {
            PushLine line;
            line.event = "subscription";
            line.userId = now.userId;
            line.subscribed = now.subscribed;
            report_.Push(line);
        });
}

void PushWatch::AfterFrame() {
    for (; prompts_ < push_.promptsShown; ++prompts_) {
        ++summary_.pushPrompts;
        PushLine line;
        line.event = "prompt";
        report_.Push(line);
    }
}

void PushWatch::Finish() { summary_.pushPermission = static_cast<int>(push_.Permission()); }

}  // namespace cli

#pragma once

#include "engine/Signal.h"
#include "platform/PushNotifications.h"

namespace engine {
class Engine;
}

namespace StudioQuillon {

// What the push manager of a world announces, for hosts that watch a run:
// what the push service reported to it, and each time the player is asked
// to allow notifications.
struct PushEvents {
    // The player sees the question: the device holds no answer of theirs yet.
    engine::Signal<> prompted{"pushPrompted"};
    // Current, then previous; every change, reported to analytics or not.
    engine::Signal<platform::PushPermission, platform::PushPermission> permissionChanged{
        "pushPermissionChanged"};
    engine::Signal<const platform::PushNotification&> notificationOpened{"notificationOpened"};
    engine::Signal<const platform::PushSubscriptionState&> subscriptionChanged{
        "pushSubscriptionChanged"};

    static PushEvents& Of(engine::Engine& world);
};

}  // namespace StudioQuillon

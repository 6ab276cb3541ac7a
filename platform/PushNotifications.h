#pragma once

#include "engine/Signal.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The notification permission as the push service reports it; the numbers
// are the service's own.
enum class PushPermission {
    NotDetermined = 0,
    Denied = 1,
    Authorized = 2,
    Provisional = 3,
    Ephemeral = 4,
};

// Whether notifications reach the player under the permission.
constexpr bool AllowsNotifications(PushPermission permission) {
    return permission == PushPermission::Authorized || permission == PushPermission::Provisional ||
           permission == PushPermission::Ephemeral;
}

// A notification as the player saw it.
struct PushNotification {
    std::string title;
    std::string subtitle;
    std::string body;
};

// The player opened a notification: what was pressed ("" for the
// notification itself) and the notification.
struct NotificationOpenedResult {
    std::string actionId;
    PushNotification notification;
};

// The device's registration with the push service.
struct PushSubscriptionState {
    // The service's user id for this device; "" before it has one.
    std::string userId;
    bool subscribed = false;
    std::string pushToken;
    bool pushDisabled = false;

    bool operator==(const PushSubscriptionState&) const = default;
};

// The push-notification service of the device. Every report, and the
// prompt's answer, comes on the main thread and never inside the call that
// caused it; listeners tied to an object go with it.
class PushNotifications {
public:
    virtual ~PushNotifications();

    // Starts the service with the application's push id. A later start is
    // accepted and changes nothing the first one set up.
    virtual void Initialize(std::string_view appId) = 0;
    // Whether a notification's launch link opens inside the application.
    virtual void SetLaunchUrlsInApp(bool inApp) = 0;
    // Asks the player to allow notifications; `answered` gets the permission
    // that follows (at once, later, when the player has answered before; or
    // never, when the player never answers).
    virtual void RequestPermission(std::function<void(PushPermission)> answered) = 0;
    virtual PushPermission Permission() const = 0;
    // Whether this run of the application began with a press on a notification.
    virtual bool LaunchedThroughNotification() const = 0;
    // The service's user id for this device; "" before it has one.
    virtual std::string PushUserId() const = 0;

    engine::Signal<const NotificationOpenedResult&> notificationOpened{
        "PushNotifications.notificationOpened"};
    // Current, then previous.
    engine::Signal<PushPermission, PushPermission> permissionChanged{
        "PushNotifications.permissionChanged"};
    // Current, then previous.
    engine::Signal<const PushSubscriptionState&, const PushSubscriptionState&> subscriptionChanged{
        "PushNotifications.subscriptionChanged"};
};

}  // namespace platform

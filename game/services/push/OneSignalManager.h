#pragma once

#include "engine/Behaviour.h"
#include "platform/PushNotifications.h"

#include <spdlog/logger.h>

#include <memory>
#include <string>
#include <string_view>

namespace StudioQuillon {

// Starts the push service with the game's push id, asks the player to allow
// notifications at every start of the game, and reports to analytics the
// answer, each opening through a notification and each change of the
// device's push subscription. One per world, kept across scene loads; a
// later copy removes its own object and does nothing else, so it neither
// prompts again nor hears the service twice. What it hears of the service,
// and each prompt the player sees, it first announces on PushEvents.
//
// Without a usable push id (or without the service) the manager says so and
// does nothing more: no start, no prompt, no reports.
class OneSignalManager : public engine::Behaviour {
public:
    // Set at the first permission change of the device's life, never cleared.
    static constexpr std::string_view NOTIFICATION_EVENT_SENT = "notification_event_sent";

    static void Describe(engine::ComponentTypeBuilder<OneSignalManager>& type);
    // The registered manager of the current world, or none.
    static OneSignalManager* Instance();

    // The name of the settings resource with the push ids.
    std::string settings = "OneSignalSettings";

    void Awake() override;
    void Start() override;

    void OnNotificationPermissionChanged(platform::PushPermission current,
                                         platform::PushPermission previous);
    void OneSignalHandleNotificationOpened(const platform::NotificationOpenedResult& result);
    void OnPushSubscriptionChanged(const platform::PushSubscriptionState& current,
                                   const platform::PushSubscriptionState& previous);
    // Sends `eventStatus` with the level number and no parameters.
    void NotificationConsentEvent(std::string_view eventStatus);
    void NotificationOpened(const platform::PushNotification& notification);
    void NotificationOpened(std::string_view header, std::string_view subtitle,
                            std::string_view text);

private:
    void OnPromptAnswered(platform::PushPermission answer);
    // The consent event a permission stands for, or "" for none.
    static std::string_view ConsentEventOf(platform::PushPermission permission);
    int LevelNumber() const;

    std::shared_ptr<spdlog::logger> log_;
    // The service this manager started; none when it did not.
    platform::PushNotifications* push_ = nullptr;
};

}  // namespace StudioQuillon

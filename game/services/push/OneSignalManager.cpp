/*
 * Starts the push service and turns what it reports into PushEvents signals and analytics events.
 * Awake does the setup and Start the asking, and push_ links the two: Awake sets it only after the
 * service is found and the id has passed its check, and Start returns at once while it is null.
 * The three handlers connected to the service's signals emit on PushEvents first and then report,
 * while the prompt's answer goes to analytics alone. Each analytics event carries the level number
 * as it stands when the event is sent.
 */
#include "game/services/push/OneSignalManager.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/WorldInstance.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/push/OneSignalSettings.h"
#include "game/services/push/PushEvents.h"
#include "game/state/LevelIndex.h"

namespace StudioQuillon {

using platform::PushPermission;

void OneSignalManager::Describe(engine::ComponentTypeBuilder<OneSignalManager>& type) {
    type.Field("settings", &OneSignalManager::settings);
}

OneSignalManager* OneSignalManager::Instance() {
    return engine::WorldInstance<OneSignalManager>::Instance();
}

void OneSignalManager::Awake() {
    // Taken before anything can fail, since the early returns below and LevelNumber use it.
    log_ = World().Log("push");
    // A refused copy leaves with push_ still null, so its Start would do nothing either.
    if (!engine::WorldInstance<OneSignalManager>::ClaimOrRemove(*this, engine::InstanceLife::Run))
        return;
    auto* push = World().Services().Find<platform::PushNotifications>();
    if (!push) {
        log_->warn("no push service on this host: notifications are not set up");
        return;
    }
    // A member of the wrong type does not make this none. Its id then stays empty and is turned
    // away by the IsPushAppId check below.
    const std::optional<OneSignalSettings> ids = OneSignalSettings::Load(World(), settings, *log_);
    if (!ids) {
        log_->error("the push service is not started: no push settings {}",
                    engine::Quote(settings));
        return;
    }
    // A reference into `ids`, so it holds only until Awake returns.
    const std::string& appId = ids->AppId();
    if (!IsPushAppId(appId)) {
        log_->error("the push service is not started: the {} push id {} is no application id",
                    ids->isChina ? "China" : "global", engine::Quote(appId));
        return;
    }
    // Set only once every check has passed, so a non-null push_ means a started service.
    push_ = push;
    push_->Initialize(appId);
    const engine::Ref<OneSignalManager> self(this);
    push_->notificationOpened.Connect(self, [this](const platform::NotificationOpenedResult& r) {
        OneSignalHandleNotificationOpened(r);
    });
    // A launch link opens in the browser, outside the game.
    push_->SetLaunchUrlsInApp(false);
    // Connected here, before Start asks, so that a change brought about by the prompt can reach
    // the handler.
    push_->permissionChanged.Connect(self, [this](PushPermission current, PushPermission previous) {
        OnNotificationPermissionChanged(current, previous);
    });
}

void OneSignalManager::Start() {
    if (!push_) return;
    // A device asks only while it holds no answer of the player's.
    if (push_->Permission() == PushPermission::NotDetermined)
        PushEvents::Of(World()).prompted.Emit();
    const engine::Ref<OneSignalManager> self(this);
    // The answer may arrive after this manager is gone, so the callback holds a Ref and looks the
    // manager up again instead of capturing `this`.
    push_->RequestPermission([self](PushPermission answer) {
        if (OneSignalManager* alive = self.Get()) alive->OnPromptAnswered(answer);
    });
    // Connected in Start, so the handler hears only the subscription changes signalled from here
    // on.
    push_->subscriptionChanged.Connect(self,
                                       [this](const platform::PushSubscriptionState& current,
                                              const platform::PushSubscriptionState& previous) {
                                           OnPushSubscriptionChanged(current, previous);
                                       });
}

void OneSignalManager::OnPromptAnswered(PushPermission answer) {
    // Reported at every start, the flag untouched: the answer is the
    // player's standing choice, asked afresh or not.
    if (std::string_view event = ConsentEventOf(answer); !event.empty())
        NotificationConsentEvent(event);
}

void OneSignalManager::OnNotificationPermissionChanged(PushPermission current,
                                                       PushPermission previous) {
    PushEvents::Of(World()).permissionChanged.Emit(current, previous);
    auto& prefs = World().Services().Get<platform::PreferenceStore>();
    // From the second change on, the method ends here, after the signal but before analytics.
    if (prefs.GetInt(NOTIFICATION_EVENT_SENT, 0) != 0) return;
    if (std::string_view event = ConsentEventOf(current); !event.empty())
        NotificationConsentEvent(event);
    // Set even if no event was sent. A first change to Provisional, say, reports nothing and still
    // ends this method's reporting.
    prefs.SetInt(NOTIFICATION_EVENT_SENT, 1);
}

void OneSignalManager::OneSignalHandleNotificationOpened(
    const platform::NotificationOpenedResult& result) {
    PushEvents::Of(World()).notificationOpened.Emit(result.notification);
    log_->info("Notification opened event from callback osm");
    NotificationOpened(result.notification);
}

void OneSignalManager::OnPushSubscriptionChanged(const platform::PushSubscriptionState& current,
                                                 const platform::PushSubscriptionState&) {
    PushEvents::Of(World()).subscriptionChanged.Emit(current);
    // The user id becomes part of the event's name: id "abc" gives "onesig_abc". The joined string
    // is a temporary that lives until the call returns, so the view passed on must not be kept.
    NotificationConsentEvent("onesig_" + current.userId);
}

// `eventStatus` is the event's own name, not a parameter of it.
void OneSignalManager::NotificationConsentEvent(std::string_view eventStatus) {
    VelmoraSDK::Velmora::Event(eventStatus, LevelNumber());
}

void OneSignalManager::NotificationOpened(const platform::PushNotification& notification) {
    NotificationOpened(notification.title, notification.subtitle, notification.body);
}

void OneSignalManager::NotificationOpened(std::string_view header, std::string_view subtitle,
                                          std::string_view text) {
    VelmoraSDK::Velmora::Event("push_notification_tapped", LevelNumber(),
                               VelmoraSDK::Params::New()
                                   .Set("header", header)
                                   .Set("subtitle", subtitle)
                                   .Set("text", text));
}

// The views point at string literals, so they stay valid for callers to keep. With no default
// case, a compiler can warn when a new permission is not handled.
std::string_view OneSignalManager::ConsentEventOf(PushPermission permission) {
    switch (permission) {
        case PushPermission::Denied:
            return "push_notification_rejected";
        case PushPermission::Authorized:
            return "push_notification_accepted";
        case PushPermission::NotDetermined:
        case PushPermission::Provisional:
        case PushPermission::Ephemeral:
            break;
    }
    return {};
}

// Read from the preferences on every call, so an event sent later in the run carries the level
// reached by then.
int OneSignalManager::LevelNumber() const {
    const auto& prefs = World().Services().Get<platform::PreferenceStore>();
    return game::LevelNumber(game::ReadLevelIndex(prefs, log_.get()), log_.get());
}

}  // namespace StudioQuillon

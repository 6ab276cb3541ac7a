/*
 * Answers the game's push calls by queuing closures that a listener on the world's frameEnded runs
 * once their moment has come. Those closures register the device or settle the permission, save
 * both through the device file when there is one, and emit the signals. Presses made before the
 * first Initialize wait in a list of their own, which that call empties into the queue. Getters
 * read the current state directly, so they change only when a closure has run.
 */
#include "platform/simulated/SimulatedPushNotifications.h"

#include "engine/Engine.h"
#include "engine/Quote.h"
#include "engine/Time.h"

#include <utility>

namespace platform {

namespace {

std::string_view AnswerName(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::Grant:
            return "grants";
        case PromptAnswer::Deny:
            return "denies";
        case PromptAnswer::Ignore:
            break;
    }
    return "ignores";
}

}  // namespace

SimulatedPushNotifications::SimulatedPushNotifications(engine::Engine& world,
                                                       SimulatedPushSettings settings,
                                                       std::shared_ptr<spdlog::logger> logger,
                                                       std::shared_ptr<const DataFolder> folder)
    : world_(world),
      settings_(std::move(settings)),
      logger_(std::move(logger)),
      frameEnded_(world.frameEnded.ConnectScoped([this] { Deliver(); })),
      permission_(settings_.permission) {
    // Written as a negation so that NaN, which fails every comparison, is replaced as well as a
    // negative delay.
    if (!(settings_.answerDelay >= 0)) {
        logger_->error("push settings: answerDelay {} is not a time; 0 is used",
                       settings_.answerDelay);
        settings_.answerDelay = 0;
    }
    if (!folder) return;
    file_.emplace(std::move(folder), logger_);
    // What the device kept wins over the settings. A saved user id means an earlier run
    // registered, so the next Initialize emits no subscription change; an empty one restores the
    // permission alone.
    if (std::optional<PushDevice> kept = file_->Load()) {
        permission_ = kept->permission;
        registered_ = !kept->userId.empty();
        if (registered_) settings_.userId = kept->userId;
    }
}

void SimulatedPushNotifications::Initialize(std::string_view appId) {
    initializedWith.emplace_back(appId);
    if (initializedWith.size() > 1) {
        logger_->debug("push service started again with {}; nothing changes", engine::Quote(appId));
        return;
    }
    logger_->info("push service starts with app id {}", engine::Quote(appId));
    // Must be read before the loop below empties the list.
    launched_ = !held_.empty();
    pending_.At(Now(), Track::Start, [this] {
        if (registered_) return;
        // Taken while the device is still unregistered, so listeners get the empty state as the
        // previous one.
        const PushSubscriptionState before = Subscription();
        registered_ = true;
        Keep();
        subscriptionChanged.Emit(Subscription(), before);
    });
    for (NotificationOpenedResult& result : std::exchange(held_, {}))
        ReportOpened(std::move(result));
}

void SimulatedPushNotifications::SetLaunchUrlsInApp(bool inApp) { launchUrlsInApp = inApp; }

void SimulatedPushNotifications::RequestPermission(std::function<void(PushPermission)> answered) {
    ++prompts;
    if (initializedWith.empty()) logger_->warn("push service: a prompt before the start");
    // The closure reads the permission when it runs, not when it is queued.
    if (permission_ != PushPermission::NotDetermined) {
        // The device remembers the player's answer and asks nothing.
        pending_.At(Now(), Track::Prompt,
                    [this, answered = std::move(answered)] { answered(permission_); });
        return;
    }
    ++promptsShown;
    logger_->info("push service: the player {} notifications", AnswerName(settings_.answer));
    // The callback is dropped uncalled and the permission stays undetermined, so the next request
    // shows a prompt again.
    if (settings_.answer == PromptAnswer::Ignore) return;
    const PushPermission to = settings_.answer == PromptAnswer::Grant ? PushPermission::Authorized
                                                                      : PushPermission::Denied;
    // Two prompts can be open at once. With a delay of 1, requests at 10 and 10.5 fall due at 11
    // and 11.5: the first settles the permission, and the second only passes that result to its
    // callback.
    pending_.At(Now() + settings_.answerDelay, Track::Prompt,
                [this, to, answered = std::move(answered)] {
                    // An earlier prompt's answer may have settled it meanwhile.
                    if (permission_ == PushPermission::NotDetermined) ChangePermission(to);
                    answered(permission_);
                });
}

PushPermission SimulatedPushNotifications::Permission() const { return permission_; }

bool SimulatedPushNotifications::LaunchedThroughNotification() const { return launched_; }

std::string SimulatedPushNotifications::PushUserId() const {
    return registered_ ? settings_.userId : std::string();
}

void SimulatedPushNotifications::OpenThroughNotification(PushNotification notification,
                                                         std::string actionId) {
    NotificationOpenedResult result{std::move(actionId), std::move(notification)};
    if (initializedWith.empty()) {
        held_.push_back(std::move(result));
        return;
    }
    ReportOpened(std::move(result));
}

double SimulatedPushNotifications::Now() const { return world_.Time().UnscaledTime(); }

void SimulatedPushNotifications::Deliver() {
    pending_.Deliver([this] { return Now(); }, [] { return false; });
}

// Built afresh from the registration and the permission, so a caller reporting a change has to
// take the old state before altering either.
PushSubscriptionState SimulatedPushNotifications::Subscription() const {
    if (!registered_) return {};
    // A token that is the device's for good, as the service's are.
    return {settings_.userId, AllowsNotifications(permission_), "sim-token-" + settings_.userId,
            false};
}

// The new permission is stored and saved before any signal goes out, so a listener that asks back
// sees it. Before registration both subscription states are empty and only the permission signal
// is emitted.
void SimulatedPushNotifications::ChangePermission(PushPermission to) {
    const PushPermission previous = permission_;
    const PushSubscriptionState before = Subscription();
    permission_ = to;
    Keep();
    permissionChanged.Emit(to, previous);
    if (const PushSubscriptionState after = Subscription(); after != before)
        subscriptionChanged.Emit(after, before);
}

// The user id is empty until registration, which the constructor reads back as a device not yet
// registered.
void SimulatedPushNotifications::Keep() {
    if (file_) file_->Save({permission_, PushUserId()});
}

void SimulatedPushNotifications::ReportOpened(NotificationOpenedResult result) {
    logger_->info("push service: notification {} opened", engine::Quote(result.notification.title));
    pending_.At(Now(), Track::Open,
                [this, result = std::move(result)] { notificationOpened.Emit(result); });
}

}  // namespace platform

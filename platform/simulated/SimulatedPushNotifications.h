#pragma once

#include "engine/Connection.h"
#include "platform/PushNotifications.h"
#include "platform/simulated/DueReports.h"
#include "platform/simulated/PushDeviceFile.h"

#include <spdlog/logger.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace platform {

// How the player answers the permission prompt.
enum class PromptAnswer { Grant, Deny, Ignore };

// How the simulated push service behaves (HostOptions::push). Times are
// seconds of the world's unscaled clock.
struct SimulatedPushSettings {
    // What the player does at a prompt the device has not answered before;
    // Ignore leaves the prompt unanswered for good.
    PromptAnswer answer = PromptAnswer::Grant;
    // The permission an earlier run left, when the data folder keeps none; a
    // prompt then answers it at once.
    PushPermission permission = PushPermission::NotDetermined;
    // From the prompt to the player's answer.
    double answerDelay = 1;
    // The id the service gives this device when it is first started.
    std::string userId = "3f2b8c1e-6d4a-4e9b-a7c5-0e1d2f3a4b5c";
};

// A push service that shows nothing, driven by its settings and by the host:
// `OpenThroughNotification` is the player pressing a notification.
//
// Reports (and the prompt's answer) are delivered on the world's frameEnded,
// each at the end of the first frame that reaches its moment, never inside
// the call that caused it; what a delivery sets off waits for a later frame.
// The first start registers the device: its subscription changes from
// nothing to the settings' user id, subscribed when permission is granted.
// A granted or denied answer to an undetermined prompt changes the
// permission, and with a grant the subscription too. A device that has
// answered shows no prompt: the answer comes at once.
//
// With a data folder the device keeps its permission and registration there
// (PushDeviceFile) from one run to the next, as a phone does.
class SimulatedPushNotifications : public PushNotifications {
public:
    SimulatedPushNotifications(engine::Engine& world, SimulatedPushSettings settings,
                               std::shared_ptr<spdlog::logger> logger,
                               std::shared_ptr<const DataFolder> folder = nullptr);
    SimulatedPushNotifications(const SimulatedPushNotifications&) = delete;
    SimulatedPushNotifications& operator=(const SimulatedPushNotifications&) = delete;

    void Initialize(std::string_view appId) override;
    void SetLaunchUrlsInApp(bool inApp) override;
    void RequestPermission(std::function<void(PushPermission)> answered) override;
    PushPermission Permission() const override;
    bool LaunchedThroughNotification() const override;
    std::string PushUserId() const override;

    // The player presses a notification. Before the first start this is the
    // press that launched the application: it is reported once the service
    // starts, and `LaunchedThroughNotification` says so from then on.
    void OpenThroughNotification(PushNotification notification, std::string actionId = {});

    // What the game asked, in order.
    std::vector<std::string> initializedWith;
    std::optional<bool> launchUrlsInApp;
    int prompts = 0;
    // The prompts the player saw.
    int promptsShown = 0;

private:
    enum class Track { Start, Prompt, Open };

    double Now() const;
    void Deliver();
    PushSubscriptionState Subscription() const;
    void ChangePermission(PushPermission to);
    void Keep();
    void ReportOpened(NotificationOpenedResult result);

    engine::Engine& world_;
    SimulatedPushSettings settings_;
    std::shared_ptr<spdlog::logger> logger_;
    engine::Connection frameEnded_;
    DueReports<Track> pending_;
    std::optional<PushDeviceFile> file_;

    PushPermission permission_;
    bool registered_ = false;
    bool launched_ = false;
    // A press before the first start, reported at the start.
    std::vector<NotificationOpenedResult> held_;
};

}  // namespace platform

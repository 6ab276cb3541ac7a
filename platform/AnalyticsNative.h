#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The analytics SDK's native controller. Everything returns at once; main
// thread only.
class AnalyticsController {
public:
    virtual ~AnalyticsController();

    // Sends `body` to `url` in the background with the headers "Content-Type"
    // = "application/json", "Authorization" = authToken and "GameID" = gameId.
    // Each failed attempt (no answer, or a status other than 2xx) comes back
    // on the main thread as the message "FailedRequest" to the receiver
    // object, its argument the request as JSON: {"url", "data" = the body as
    // given, "tryCount", "lastTryTS" = the world's wall clock in milliseconds
    // at the report, "outboxId"}. Success sends nothing back. `outboxId` is
    // the request's place in the analytics outbox (0 for none), which an
    // acceptance, or a refusal for good, removes.
    virtual void VelmoraPost(std::string_view url, std::string_view body, std::string_view gameId,
                             std::string_view authToken, std::int32_t tryCount,
                             std::int64_t outboxId) = 0;
    virtual std::string FetchAdId() const = 0;
    virtual std::string GetBuildNumber() const = 0;
    // A native dialog with one dismiss action.
    virtual void ShowAlertDialog(std::string_view title, std::string_view message) = 0;
    // The native prompt to install a newer version.
    virtual void ShowForceUpdate(std::string_view title, std::string_view message) = 0;
};

// The "FailedRequest" argument for an attempt at `url` with `body` that failed.
std::string FailureReport(std::string_view url, std::string_view body, std::int32_t tryCount,
                          std::int64_t lastTryTS, std::int64_t outboxId);

// The analytics SDK's native part: it makes the one controller the bridge uses.
class AnalyticsNative {
public:
    virtual ~AnalyticsNative();

    // A controller whose failure reports go to the active object named
    // `receiverName`, looked up when each report arrives. None when the native
    // part cannot make one.
    virtual std::unique_ptr<AnalyticsController> Create(std::string_view receiverName) = 0;
};

}  // namespace platform

#pragma once

#include "platform/AnalyticsNative.h"

#include <spdlog/logger.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace VelmoraSDK {

// The one way into the analytics SDK's native part. The core makes it when it
// is created; failures of posts come back to the core's object as the message
// "FailedRequest". Main thread only.
class VelmoraAndroid {
public:
    // Makes the native controller, its failure reports addressed to the object
    // named `receiverName`. A native part that cannot make one is logged.
    VelmoraAndroid(engine::Engine& world, std::string receiverName);

    bool HasController() const { return controller_ != nullptr; }

    // Hands the body to the native part and returns at once; `outboxId` is
    // the request's place in the outbox, 0 for none. Without a controller the
    // attempt is reported as failed, so it stays for a retry.
    void VelmoraPost(std::string_view url, std::string_view body, std::string_view gameID,
                     std::string_view authToken, std::int32_t tryCount, std::int64_t outboxId);
    // "" without a controller.
    std::string FetchAdId() const;
    std::string GetBuildNumber() const;
    // Nothing without a controller.
    void ShowAlertDialog(std::string_view title, std::string_view message);
    void ShowForceUpdate(std::string_view title, std::string_view message);

private:
    engine::Engine& world_;
    std::string receiver_;
    std::shared_ptr<spdlog::logger> log_;
    std::unique_ptr<platform::AnalyticsController> controller_;
};

}  // namespace VelmoraSDK

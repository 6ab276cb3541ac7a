#pragma once

#include <memory>
#include <string_view>

#include "engine/Signal.h"
#include "platform/AnalyticsNative.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/Device.h"
#include "platform/HttpClient.h"
#include "platform/NativeDialogs.h"

namespace engine {
class Engine;
}

namespace platform {

// A post that left the outbox: accepted, or refused for good.
struct SettledPost {
    std::string_view url;
    // The envelope that was sent.
    std::string_view body;
    bool accepted = false;
};

// The analytics native part of a desktop run: posts go through the HTTP
// client, the identity questions to the device, the dialogs to the dialog port.
// A post the service accepts, or refuses for good, leaves the outbox (none
// without a data folder). Its log lines go to the world's "VelmoraNative" logger.
class DesktopAnalyticsNative : public AnalyticsNative {
public:
    DesktopAnalyticsNative(engine::Engine& world, std::shared_ptr<HttpClient> http,
                           std::shared_ptr<const Device> device,
                           std::shared_ptr<NativeDialogs> dialogs,
                           std::shared_ptr<AnalyticsOutbox> outbox);

    std::unique_ptr<AnalyticsController> Create(std::string_view receiverName) override;

    // Raised on the main thread for each post the service accepted or
    // refused for good, so that a host can tell what became of its records.
    engine::Signal<const SettledPost&>& Settled() { return *settled_; }

private:
    engine::Engine& world_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<const Device> device_;
    std::shared_ptr<NativeDialogs> dialogs_;
    std::shared_ptr<AnalyticsOutbox> outbox_;
    // Shared with the posts in flight, which may answer after the controller is gone.
    std::shared_ptr<engine::Signal<const SettledPost&>> settled_ =
        std::make_shared<engine::Signal<const SettledPost&>>("settled");
};

}  // namespace platform

#pragma once

#include <memory>

#include "platform/AnalyticsNative.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/Device.h"
#include "platform/HttpClient.h"
#include "platform/NativeDialogs.h"

namespace engine {
class Engine;
}

namespace platform {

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

private:
    engine::Engine& world_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<const Device> device_;
    std::shared_ptr<NativeDialogs> dialogs_;
    std::shared_ptr<AnalyticsOutbox> outbox_;
};

}  // namespace platform

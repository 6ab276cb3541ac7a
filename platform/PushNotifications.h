#pragma once

#include <string_view>

namespace platform {

// The push-notification service of the device.
class PushNotifications {
public:
    virtual ~PushNotifications() = default;
    virtual void Initialize(std::string_view appId) = 0;
};

}  // namespace platform

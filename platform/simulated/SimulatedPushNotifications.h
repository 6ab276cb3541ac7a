#pragma once

#include "platform/PushNotifications.h"

#include <string>
#include <vector>

namespace platform {

// Records what the game asked of the push service.
class SimulatedPushNotifications : public PushNotifications {
public:
    void Initialize(std::string_view appId) override { initializedWith.emplace_back(appId); }

    std::vector<std::string> initializedWith;
};

}  // namespace platform

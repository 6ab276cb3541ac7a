#pragma once

#include "engine/Behaviour.h"
#include "platform/AdNetwork.h"
#include "platform/GeneralAnalytics.h"

#include <spdlog/logger.h>

#include <memory>

namespace game {

// Tells the general analytics SDK of every priced ad impression, twice
// ("ad_impression", then "custom_ad_impression"). One per world, kept across
// scene loads; a later copy removes its own object and does nothing else.
class ControllerFirebase : public engine::Behaviour {
public:
    // The registered forwarder of the current world, or none.
    static ControllerFirebase* Instance();

    void Awake() override;

    void OnImpressionSuccess(const platform::ImpressionData& impression);

private:
    void OnDependencies(platform::DependencyStatus status);

    std::shared_ptr<spdlog::logger> log_;
};

}  // namespace game

#pragma once

#include "platform/SocialSdk.h"

#include <spdlog/logger.h>

#include <memory>

namespace engine {
class MainThreadQueue;
}

namespace platform {

// A social SDK that starts on the next frame, or fails to when told to, and
// counts the activations it was told of.
class SimulatedSocialSdk : public SocialSdk {
public:
    SimulatedSocialSdk(engine::MainThreadQueue& mainThread, std::shared_ptr<spdlog::logger> logger,
                       bool startsUp = true);

    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> done) override;
    void ActivateApp() override;

    int Activations() const { return activations_; }

private:
    engine::MainThreadQueue& mainThread_;
    std::shared_ptr<spdlog::logger> logger_;
    bool startsUp_;
    bool initialized_ = false;
    int activations_ = 0;
};

}  // namespace platform

/*
 * Start-up is posted to the main-thread queue rather than done in Init, so IsInitialized keeps its
 * old value until the posted task runs.
 */
#include "platform/simulated/SimulatedSocialSdk.h"

#include "engine/MainThreadQueue.h"

#include <utility>

namespace platform {

SimulatedSocialSdk::SimulatedSocialSdk(engine::MainThreadQueue& mainThread,
                                       std::shared_ptr<spdlog::logger> logger, bool startsUp)
    : mainThread_(mainThread), logger_(std::move(logger)), startsUp_(startsUp) {}

void SimulatedSocialSdk::Init(std::function<void()> done) {
    mainThread_.Post([this, done = std::move(done)] {
        initialized_ = startsUp_;
        logger_->debug("social SDK: {}", initialized_ ? "initialised" : "failed to initialise");
        // The flag is set first, so the callback can read the result through IsInitialized.
        if (done) done();
    });
}

void SimulatedSocialSdk::ActivateApp() {
    ++activations_;
    logger_->debug("social SDK: app activated");
}

}  // namespace platform

#pragma once

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <memory>

namespace testing_support {

// A fresh world per test with its log captured and the console quiet.
struct TestWorld {
    explicit TestWorld(engine::EngineOptions options = {})
        : world(options), log(world.Logs().Capture()) {
        world.Logs().SetConsoleLevel(spdlog::level::off);
    }

    // Steps whole frames of `dt` until `seconds` of unscaled time have passed.
    void Run(double seconds, float dt = 1.0f / 60.0f) {
        double end = world.Time().UnscaledTime() + seconds - 1e-9;
        while (world.Time().UnscaledTime() < end) world.Step(dt);
    }

    engine::Engine world;
    std::shared_ptr<engine::LogCapture> log;
};

}  // namespace testing_support

/*
 * Measures what a world's Step costs with many spline followers or many tweens in it. Each
 * benchmark fills a world with its console log off, takes one untimed step so that first-frame
 * work stays out of the figures, then times further steps and reports the time per follower or
 * tween.
 */
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "engine/tween/TransformTweens.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// One frame of the road money: 248 followers on a road of 200 points. Still:
// nothing moved, as in most frames; moving: their holder moves every frame,
// and each follower is placed again.
void BM_FrameOfRoadMoneyFollowers(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    engine::Engine world;
    world.Logs().SetConsoleLevel(spdlog::level::off);
    auto& road = world.CreateObject("Road").AddComponent<engine::SplinePath>();
    for (int i = 0; i < 200; ++i) {
        // A road winding 5 to either side, its points 2 apart along z.
        const float z = static_cast<float>(i);
        road.points.push_back({std::sin(z * 0.1f) * 5, 0, z * 2});
    }
    auto& builder = world.CreateObject("Builder");
    for (int k = 0; k < 248; ++k) {
        auto& follower =
            world.CreateObject("Money", &builder).AddComponent<engine::SplineFollower>();
        follower.SetPath(&road);
        follower.SetFraction(0.013f + static_cast<float>(k) * 0.004f);
    }
    world.Step(0.016f);
    float x = 0;
    for (auto _ : state) {
        // Followers are children of the builder, so moving it shifts them all; `x` keeps growing
        // so that each frame brings a new position.
        if (moving) builder.Transform().SetLocalPosition({x += 0.01f, 0, 0});
        world.Step(0.016f);
    }
    // The rate is followers per second; kInvert turns it into time per follower.
    state.counters["ns_per_follower"] =
        benchmark::Counter(248.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfRoadMoneyFollowers)->ArgName("moving")->Arg(0)->Arg(1);

// One frame of a gear burst and more: 1,000 jumps and 1,000 punches running.
void BM_FrameOfTwoThousandTweens(benchmark::State& state) {
    engine::Engine world;
    world.Logs().SetConsoleLevel(spdlog::level::off);
    for (int i = 0; i < 1000; ++i) {
        auto& gear = world.CreateObject("Gear").Transform();
        // The length of 1e9 keeps both tweens from finishing while frames are measured, so the
        // load stays at 2,000.
        engine::LocalJumpTo(gear, {1, 0, 1}, 1.2f, 1e9f).SetEase(engine::Easing::OutCircular());
        engine::PunchScale(gear, {0.5f, 0.5f, 0.5f}, 1e9f, 0, 1)
            .SetEase(engine::Easing::OutCircular());
    }
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
    state.counters["ns_per_tween"] =
        benchmark::Counter(2000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfTwoThousandTweens);

}  // namespace

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

#include <benchmark/benchmark.h>

namespace {

struct Empty : engine::Behaviour {
    void Update() override {}
};

// One frame of a scene of 1,000 behaviours whose frame step does nothing.
void BM_FrameOfThousandBehaviours(benchmark::State& state) {
    engine::Engine world;
    world.Logs().SetConsoleLevel(spdlog::level::off);
    for (int i = 0; i < 1000; ++i) world.CreateObject("o").AddComponent<Empty>();
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfThousandBehaviours);

}  // namespace

namespace {

struct Ticker : engine::Behaviour {
    long ticks = 0;
    engine::Routine EveryFrame() {
        for (;;) {
            co_await engine::NextFrame();
            ++ticks;
        }
    }
};

// One routine resumed every frame; the figure includes the frame around it.
void BM_RoutineResumedEveryFrame(benchmark::State& state) {
    engine::Engine world;
    auto& ticker = world.CreateObject("ticker").AddComponent<Ticker>();
    ticker.StartCoroutine(ticker.EveryFrame());
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
    benchmark::DoNotOptimize(ticker.ticks);
}
BENCHMARK(BM_RoutineResumedEveryFrame);

// Many routines per frame, to read the cost of one resume apart from the frame's.
void BM_ThousandRoutinesResumedEveryFrame(benchmark::State& state) {
    engine::Engine world;
    for (int i = 0; i < 1000; ++i) {
        auto& ticker = world.CreateObject("ticker").AddComponent<Ticker>();
        ticker.StartCoroutine(ticker.EveryFrame());
    }
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
    state.counters["ns_per_resume"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThousandRoutinesResumedEveryFrame);

}  // namespace

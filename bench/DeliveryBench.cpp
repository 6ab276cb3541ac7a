#include "apps/nearmiss/common/CommandWorld.h"
#include "bench/BenchService.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/state/BuildSettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using VelmoraSDK::Params;
using VelmoraSDK::Velmora;

// Events from the game's facade to rows in the service's database: the core
// signs and hands them to the desktop native part, whose HTTP client posts
// them over loopback, and the frames go on until the service has stored all.
void BM_DeliveryOfTenThousandEvents(benchmark::State& state) {
    constexpr int kEvents = 10'000;
    const std::string secret(64, 'd');
    bench::BenchService service("delivery-bench", secret);
    const std::filesystem::path data = service.Folder() / "data";
    std::filesystem::create_directories(data);
    {
        // The key file the game's settings resource names, as `nearmiss play` makes it.
        std::ofstream key(data / "velmora-development.key");
        key << secret;
    }
    std::filesystem::permissions(
        data / "velmora-development.key",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    cli::CommandWorld command({.dataFolder = data});
    engine::Engine& world = command.world;
    world.Logs().SetConsoleLevel(spdlog::level::off);
    world.Services().Get<game::BuildSettings>().analyticsBaseUrl =
        "http://127.0.0.1:" + std::to_string(service.Port());
    auto& core = world.CreateObject("Velmora").AddComponent<VelmoraSDK::VelmoraCore>();
    core.BeginSession();
    core.sdkIsReady = true;
    world.Step(1.0f / 60);

    std::int64_t stored = 0;
    std::size_t recordBytes = 0;
    bool late = false;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            Velmora::Event("Level_start", i % 50,
                           Params::New()
                               .Set("pack", "city")
                               .Set("placement", "level_start")
                               .Set("cars_owned", 14)
                               .Set("attempt", 1)
                               .Set("progress", 0.6)
                               .CustomString(R"({"offer":"car_12","shown":true})"));
        recordBytes = core.Queue().back().data.size();
        const std::int64_t target = stored + kEvents;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Asking every frame would contend for the store's lock with the writes it waits for.
        auto nextCount = std::chrono::steady_clock::now();
        while (stored < target && !late) {
            world.Step(1.0f / 60);
            // A game waits for its next frame; spinning would take a core
            // from the threads that do the delivering.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto now = std::chrono::steady_clock::now();
            if (now < nextCount) continue;
            nextCount = now + std::chrono::milliseconds(5);
            stored = service.Store().Counts().accepted;
            late = now > deadline;
        }
    }
    if (late) state.SkipWithError("the service did not store every event within a minute");
    state.counters["record_bytes"] = static_cast<double>(recordBytes);
    state.counters["retries_waiting"] = static_cast<double>(core.FailedQueue().size());
    state.SetItemsProcessed(state.iterations() * kEvents);
    world.Quit();
}
BENCHMARK(BM_DeliveryOfTenThousandEvents)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "game/GameComponents.h"
#include "game/services/analytics/Velmora.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/records/VelmoraData.h"
#include "game/state/BuildSettings.h"
#include "platform/desktop/HostPlatform.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using VelmoraSDK::Params;
using VelmoraSDK::Velmora;

// A world with the game's behaviours and an analytics core in its first session.
struct CoreWorld {
    engine::Engine world;
    VelmoraSDK::VelmoraCore* core = nullptr;

    CoreWorld() {
        world.Logs().SetConsoleLevel(spdlog::level::off);
        platform::HostPlatform::Install(world, {});
        auto settings = std::make_shared<game::BuildSettings>();
        settings->analyticsBaseUrl = "http://127.0.0.1:8080";
        world.Services().Provide<game::BuildSettings>(settings);
        game::RegisterGameComponents(world);
        core = &world.CreateObject("Velmora").AddComponent<VelmoraSDK::VelmoraCore>();
        core->BeginSession();
    }
};

// One event with every slot filled, from the caller's bag to the request in
// the core's queue: header, slots, JSON text and queuing.
void BM_VelmoraEventWithAFullBag(benchmark::State& state) {
    CoreWorld w;
    auto& core = *w.core;
    core.mirrorData = {{"cohort", "b"}};
    for (auto _ : state) {
        Velmora::Event("shop_pack_opened", 27,
                       Params::New()
                           .Set("pack", "city")
                           .Set("source", "rewarded")
                           .Set("placement", "shop_button")
                           .Set("cash", "1,250.00")
                           .Set("pack_no", 3)
                           .Set("cars_owned", 14)
                           .Set("race_wins", 2)
                           .Set("attempt", 1)
                           .Set("revenue", 0.0021)
                           .Set("duration", 31.25)
                           .Set("progress", 0.6)
                           .Set("ratio", 1.0 / 3.0)
                           .CustomString(R"({"offer":"car_12","shown":true})"));
        // Drained as the sender would; destroying requests is part of their cost.
        if (core.Queue().size() >= 1024) core.Queue().clear();
    }
    benchmark::DoNotOptimize(core.Queue().size());
}
BENCHMARK(BM_VelmoraEventWithAFullBag);

// What each post does before it is handed over: a queued event record of
// 2 KB (its custom text a JSON object, so quoted twice) wrapped in the
// envelope and signed with a 64-digit secret.
void BM_SignEnvelopeOfATwoKilobyteBody(benchmark::State& state) {
    CoreWorld w;
    auto& core = *w.core;
    std::string custom = R"({"offer":"car_12","shown":true)";
    while (custom.size() < 700) custom += R"(,"slot":"shop_button")";
    custom += "}";
    Velmora::Event("shop_pack_opened", 27,
                   Params::New().Set("pack", "city").Set("pack_no", 3).CustomString(custom));
    const std::string record = core.Queue().back().data;
    const std::string secret(64, 'f');
    std::size_t bodyBytes = 0;
    for (auto _ : state) {
        auto signedBody =
            VelmoraSDK::SignEnvelope(record, core.SessionStart(), secret, core.Logger());
        bodyBytes = signedBody.body.size();
        benchmark::DoNotOptimize(signedBody);
    }
    state.counters["body_bytes"] = static_cast<double>(bodyBytes);
}
BENCHMARK(BM_SignEnvelopeOfATwoKilobyteBody);

}  // namespace

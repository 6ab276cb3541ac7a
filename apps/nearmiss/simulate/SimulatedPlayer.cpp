#include "apps/nearmiss/simulate/SimulatedPlayer.h"

#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/PlaySetup.h"
#include "apps/nearmiss/simulate/AnsweringHttpClient.h"
#include "apps/nearmiss/simulate/SimulateDelivery.h"
#include "game/level/LevelEvents.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/VelmoraSettings.h"
#include "game/state/ProgressKeys.h"
#include "sim/Autopilot.h"

#include <cstdio>
#include <optional>

namespace cli {

namespace {
// Every player starts on the same day, so their records differ by what they did only.
constexpr std::int64_t kStartMilliseconds = 1'767'225'600'000;  // 2026-01-01

bool PackOwned(const platform::PreferenceStore& prefs, int pack) {
    return prefs.GetInt(game::keys::RewardPack(pack)) == 1;
}
}  // namespace

std::uint64_t PlayerSeed(std::uint64_t seed, std::size_t index) {
    std::uint64_t x = seed * 0x9e3779b97f4a7c15ULL + index + 1;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::string DeviceIdOf(std::uint64_t seed, std::size_t document) {
    const std::uint64_t high = PlayerSeed(seed, document);
    const std::uint64_t low = PlayerSeed(high, 0);
    // The shape of a random UUID, as long as the stand-in device's own id.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xffff),
                  static_cast<unsigned>(high & 0xfff), static_cast<unsigned>(low >> 52),
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
}

PlayerFigures PlaySimulatedPlayer(
    const PlayerWorldSetup& setup, const std::string& openAnswer, const sim::PlayerProfile& profile,
    int profileIndex, std::uint64_t seed, std::size_t document,
    const std::function<void(std::string_view url, std::string_view record)>& onRecord,
    std::atomic<long long>* levelsLeft) {
    PlayerRecords records(setup.levels, profileIndex);
    PlayerFigures& figures = records.Figures();
    std::shared_ptr<DeliveringHttpClient> delivering;
    CommandWorld command(
        {},
        {.seed = static_cast<std::uint32_t>(seed),
         .rendering = false,
         .sceneDocuments = setup.scenes},
        setup.ads, setup.store, PushAnswer("", profile, seed),
        [&](engine::Engine& world,
            const platform::CurlHttpClientOptions& http) -> std::shared_ptr<platform::HttpClient> {
            if (!setup.delivery)
                return std::make_shared<AnsweringHttpClient>(world.MainThread(), openAnswer);
            return delivering = std::make_shared<DeliveringHttpClient>(world, openAnswer, http);
        });
    engine::Engine& world = command.world;
    platform::DeviceProfile device = command.host.device->Profile();
    device.uniqueDeviceId = DeviceIdOf(seed, document);
    command.host.device->SetProfile(std::move(device));
    // Thousands of worlds: what one of them warns of is not news.
    world.Logs().SetConsoleLevel(spdlog::level::critical);
    world.Time().SetWallClock(kStartMilliseconds);
    if (!world.Scenes().LoadBuildList(ContentDir() / "build.json")) return figures;
    if (setup.delivery) {
        setup.delivery->Aim(world);
    } else {
        // No key file in memory: the game signs with a stand-in secret nobody checks.
        ProvideIdentity(world, [](VelmoraSDK::VelmoraSettings& identity) {
            if (identity.GameSecret.empty()) identity.GameSecret = "simulated";
        });
    }
    const platform::PreferenceStore& prefs = *command.host.prefs;

    LevelWatch watch(
        world, {.loaded = {},
                .queued =
                    [&](const VelmoraSDK::VelmoraRequest& r) {
                        records.Add(r.url, r.data);
                        if (onRecord) onRecord(r.url, r.data);
                    },
                .ended =
                    [&](const game::LevelEnding& e) {
                        if (e.outcome == game::LevelOutcome::RaceWon) ++figures.raceWins;
                    },
                .left =
                    [&](const game::LevelEnding& e) {
                        for (int pack = 1; pack <= kUnlockablePacks; ++pack) {
                            int& at = figures.packUnlockLevel[static_cast<std::size_t>(pack - 1)];
                            if (at == 0 && PackOwned(prefs, pack)) at = e.levelIndex + 1;
                        }
                        if (levelsLeft) levelsLeft->fetch_add(1, std::memory_order_relaxed);
                    }});

    sim::Autopilot player(world, profile, seed);
    world.Scenes().LoadScene(0);
    while (watch.Left() < setup.levels) {
        world.Step(kFrameSeconds);
        player.AfterFrame();
        if (UpdateDemanded(*command.host.dialogs) || watch.Stalled()) break;
    }
    // As a player closes the game: the session's and the monitoring's records go at focus loss.
    world.SetApplicationFocus(false);
    if (delivering) SimulateDelivery::Drain(world, *delivering);
    world.Quit();
    if (delivering) setup.delivery->Count(figures.records, *delivering);
    for (int pack = 1; pack <= kUnlockablePacks; ++pack)
        figures.packsOwned += PackOwned(prefs, pack);
    // The levels a player who stopped early did not leave count for the progress line.
    if (levelsLeft && watch.Left() < setup.levels)
        levelsLeft->fetch_add(setup.levels - watch.Left(), std::memory_order_relaxed);
    return figures;
}

}  // namespace cli

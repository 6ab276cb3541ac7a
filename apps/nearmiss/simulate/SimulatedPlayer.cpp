#include "apps/nearmiss/simulate/SimulatedPlayer.h"

#include "apps/nearmiss/common/GameIdentity.h"
#include "apps/nearmiss/common/PlayerRun.h"
#include "apps/nearmiss/common/SimulatedSettings.h"
#include "apps/nearmiss/simulate/AnsweringHttpClient.h"
#include "apps/nearmiss/simulate/SimulateDelivery.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Time.h"
#include "game/state/ProgressKeys.h"

#include <cstdio>
#include <optional>

namespace cli {

namespace {
// Every player starts on the same day, so their records differ by what they did only.
constexpr std::int64_t kStartMilliseconds = 1'767'225'600'000;  // 2026-01-01

bool PackOwned(const platform::PreferenceStore& prefs, int pack) {
    return prefs.GetInt(game::keys::RewardPack(pack)) == 1;
}

// What a player's run comes to: the records folded into its figures as they
// are made, the races won, the level at which each pack was first owned and
// the packs owned at the end; and, for a progress line, each level as it is
// left and, at the end, those a player who stopped early did not leave.
class PlayerTally final : public RunWatcher {
public:
    PlayerTally(PlayerRun& run, PlayerRecords& records, int levels,
                const std::function<void(std::string_view, std::string_view)>& onRecord,
                std::atomic<long long>* levelsLeft)
        : run_(run),
          records_(records),
          levels_(levels),
          onRecord_(onRecord),
          levelsLeft_(levelsLeft) {}

    void Queued(const VelmoraSDK::VelmoraRequest& r) override {
        records_.Add(r.url, r.data);
        if (onRecord_) onRecord_(r.url, r.data);
    }
    void LevelEnded(const game::LevelEnding& e) override {
        if (e.outcome == game::LevelOutcome::RaceWon) ++records_.Figures().raceWins;
    }
    void SceneLoaded(int, const std::optional<game::LevelEnding>& left) override {
        if (!left) return;
        PlayerFigures& figures = records_.Figures();
        for (int pack = 1; pack <= kUnlockablePacks; ++pack) {
            int& at = figures.packUnlockLevel[static_cast<std::size_t>(pack - 1)];
            if (at == 0 && PackOwned(*run_.Host().prefs, pack)) at = left->levelIndex + 1;
        }
        if (levelsLeft_) levelsLeft_->fetch_add(1, std::memory_order_relaxed);
    }
    void Closed() override {
        PlayerFigures& figures = records_.Figures();
        for (int pack = 1; pack <= kUnlockablePacks; ++pack)
            figures.packsOwned += PackOwned(*run_.Host().prefs, pack);
        if (levelsLeft_ && run_.Left() < levels_)
            levelsLeft_->fetch_add(levels_ - run_.Left(), std::memory_order_relaxed);
    }

private:
    PlayerRun& run_;
    PlayerRecords& records_;
    int levels_;
    const std::function<void(std::string_view, std::string_view)>& onRecord_;
    std::atomic<long long>* levelsLeft_;
};

// The records sent to the setup's service: once the game is out of focus the
// answers still owed are taken, and once it has quit, counted.
class DeliveryCount final : public RunWatcher {
public:
    DeliveryCount(PlayerRun& run, SimulateDelivery& delivery, const DeliveringHttpClient& client,
                  const PlayerFigures& figures)
        : run_(run), delivery_(delivery), client_(client), figures_(figures) {}

    void Closing() override { SimulateDelivery::Drain(run_.World(), client_); }
    void Closed() override { delivery_.Count(figures_.records, client_); }

private:
    PlayerRun& run_;
    SimulateDelivery& delivery_;
    const DeliveringHttpClient& client_;
    const PlayerFigures& figures_;
};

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
    std::shared_ptr<DeliveringHttpClient> delivering;
    WorldSetup made;
    made.engine.sceneDocuments = setup.scenes;
    made.ads = setup.ads;
    made.store = setup.store;
    made.push = PushAnswer("", profile, seed);
    made.http =
        [&](engine::Engine& world,
            const platform::CurlHttpClientOptions& http) -> std::shared_ptr<platform::HttpClient> {
        if (!setup.delivery)
            return std::make_shared<AnsweringHttpClient>(world.MainThread(), openAnswer);
        return delivering = std::make_shared<DeliveringHttpClient>(world, openAnswer, http);
    };
    PlayerRun run(std::move(made), profile, seed);
    engine::Engine& world = run.World();
    platform::DeviceProfile device = run.Host().device->Profile();
    device.uniqueDeviceId = DeviceIdOf(seed, document);
    run.Host().device->SetProfile(std::move(device));
    // Thousands of worlds: what one of them warns of is not news.
    world.Logs().SetConsoleLevel(spdlog::level::critical);
    world.Time().SetWallClock(kStartMilliseconds);
    if (!run.HasBuildList()) return records.Figures();
    if (setup.delivery) {
        setup.delivery->Aim(world);
    } else {
        // No key file in memory: the game signs with a stand-in secret nobody checks.
        ProvideIdentity(world, [](VelmoraSDK::VelmoraSettings& identity) {
            if (identity.GameSecret.empty()) identity.GameSecret = "simulated";
        });
    }

    PlayerTally tally(run, records, setup.levels, onRecord, levelsLeft);
    run.Watch(tally);
    std::optional<DeliveryCount> delivered;
    if (delivering)
        run.Watch(delivered.emplace(run, *setup.delivery, *delivering, records.Figures()));
    run.Play(setup.levels);
    run.Close();
    return records.Figures();
}

}  // namespace cli

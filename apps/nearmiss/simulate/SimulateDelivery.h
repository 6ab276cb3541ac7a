#pragma once

#include "apps/nearmiss/common/EmbeddedService.h"
#include "apps/nearmiss/simulate/DeliveringHttpClient.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace cli {

// Where a simulate run delivers its players' records when it is asked to,
// and what came of them: another analytics service, or the reference one
// started here for the run. Each player's world posts through a
// DeliveringHttpClient of its own; the counts are the run's, from any
// worker thread.
class SimulateDelivery {
public:
    // To the service at `address` (as AnalyticsAddress gives it), signed as
    // `gameId` (empty: the game's own) with `secret`.
    SimulateDelivery(std::string address, std::string gameId, std::string secret);
    // To the reference service, started on a free loopback port with its
    // database in a temporary folder, accepting the game's own id with a
    // secret made for the run and never shown. None, with `error`, when it
    // cannot start.
    static std::unique_ptr<SimulateDelivery> Serve(std::string& error);
    // Stops the service started here and removes its folder.
    ~SimulateDelivery();
    SimulateDelivery(const SimulateDelivery&) = delete;
    SimulateDelivery& operator=(const SimulateDelivery&) = delete;

    const std::string& Url() const { return url_; }

    // The world's records go to the service, signed as the run's players sign.
    void Aim(engine::Engine& world) const;
    // Once the game is closed (focus lost, which sends what is unsent), the
    // answers still owed and the retries due are taken, with no frame run
    // and no record made, until nothing waits, for at most kDrainRounds of
    // 1/60 s of the game's clocks and kDrainSeconds of the machine's.
    static void Drain(engine::Engine& world, const DeliveringHttpClient& client);
    // Once the world has quit: the player's `made` records, and those the
    // service accepted.
    void Count(std::int64_t made, const DeliveringHttpClient& client);

    // Once every player is done: {"url", "made", "delivered", "undelivered"},
    // and, for the service started here, "service": {"accepted",
    // "duplicates", "rejected"} as it counted them.
    nlohmann::ordered_json Summary();
    // The same in a line.
    static std::string Line(const nlohmann::ordered_json& summary);

    static constexpr int kDrainRounds = 600;
    static constexpr double kDrainSeconds = 3;

private:
    SimulateDelivery() = default;

    std::string url_;
    std::string gameId_;
    std::string secret_;
    std::filesystem::path folder_;
    std::unique_ptr<EmbeddedService> service_;
    std::atomic<std::int64_t> made_{0};
    std::atomic<std::int64_t> delivered_{0};
};

}  // namespace cli

/*
 * Directs simulated players' analytics records to a service and totals what became of them. Serve
 * starts a service for the run, with a secret and a database folder of its own, while the public
 * constructor takes an address from outside. Each player's world goes through Aim before it plays,
 * Drain once its game is closed, and Count after it has quit; Summary then reads the totals when
 * all players are done, and Line words them. The totals are atomic because players finish on
 * several worker threads.
 */
#include "apps/nearmiss/simulate/SimulateDelivery.h"

#include "apps/nearmiss/common/CommandWorld.h"
#include "apps/nearmiss/common/GameIdentity.h"
#include "apps/nearmiss/common/PlayerRun.h"
#include "engine/CurrentWorldScope.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/ServiceRegistry.h"
#include "engine/resources/Resources.h"
#include "game/services/analytics/VelmoraCore.h"
#include "game/services/analytics/VelmoraSettings.h"
#include "game/state/BuildSettings.h"
#include "platform/LowercaseHex.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>

namespace cli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The game id the content's settings name; the secret they point to is a
// data folder's, which a simulated player has not.
std::string GameIdOfTheGame() {
    // A throwaway engine gives the settings loader a resource folder to read from. The logger has
    // no sinks, so what the loader reports is dropped; absent settings come back as an empty id,
    // which Serve turns into its error.
    engine::Engine probe;
    engine::Resources::Of(probe).SetFolder(ContentDir() / "resources");
    spdlog::logger quiet("quiet");
    const auto identity = VelmoraSDK::VelmoraSettings::Load(probe, quiet);
    return identity ? identity->GameID : std::string();
}

// Each draw keeps its low 8 bits, and the 32 bytes become 64 hex characters.
std::string RunSecret() {
    std::random_device device;
    std::array<unsigned char, 32> bytes{};
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
    return platform::LowercaseHex(bytes);
}

}  // namespace

// Leaves folder_ and service_ empty, which tells the destructor and Summary that the service is
// not one started here.
SimulateDelivery::SimulateDelivery(std::string address, std::string gameId, std::string secret)
    : url_(std::move(address)), gameId_(std::move(gameId)), secret_(std::move(secret)) {}

std::unique_ptr<SimulateDelivery> SimulateDelivery::Serve(std::string& error) {
    // The default constructor is private, so make_unique cannot call it. From here on each early
    // return destroys the object and with it whatever was already set up.
    std::unique_ptr<SimulateDelivery> delivery(new SimulateDelivery);
    delivery->gameId_ = GameIdOfTheGame();
    if (delivery->gameId_.empty()) {
        error = "--serve: the game's settings name no analytics game id";
        return nullptr;
    }
    delivery->secret_ = RunSecret();
    std::error_code ec;
    // mkdtemp replaces the six X's in place, hence a string that can be written to; its final text
    // is the folder's name.
    std::string folder = (fs::temp_directory_path(ec) / "nearmiss-simulate-XXXXXX").string();
    if (ec || !::mkdtemp(folder.data())) {
        error = "--serve: no temporary folder for the service's database";
        return nullptr;
    }
    // Set only once the folder exists, so the destructor removes nothing else, and before the
    // service starts, so a failed start removes it too.
    delivery->folder_ = folder;
    delivery->service_ = EmbeddedService::Start(delivery->folder_ / EmbeddedService::kDatabaseFile,
                                                delivery->gameId_, delivery->secret_, "{}", error);
    if (!delivery->service_) {
        // Start has left its reason in `error`, which is kept behind the prefix.
        error = "--serve: the analytics service cannot start: " + error;
        return nullptr;
    }
    // Asked for after the start, since the port is chosen only then.
    delivery->url_ = delivery->service_->Url();
    return delivery;
}

SimulateDelivery::~SimulateDelivery() {
    // The service goes first because its database lies in the folder. A failed removal ends in the
    // ignored code instead of being thrown out of a destructor.
    service_.reset();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

void SimulateDelivery::Aim(engine::Engine& world) const {
    world.Services().Get<game::BuildSettings>().analyticsBaseUrl = url_;
    ProvideIdentity(world, [this](VelmoraSDK::VelmoraSettings& identity) {
        // An empty id keeps the one the identity already has; the secret is replaced in either
        // case.
        if (!gameId_.empty()) identity.GameID = gameId_;
        identity.GameSecret = secret_;
    });
}

void SimulateDelivery::Drain(engine::Engine& world, const DeliveringHttpClient& client) {
    // Instance() takes no world, so the scope must name this one before the call and hold until
    // the drain ends.
    const engine::CurrentWorldScope current(world);
    auto* core = VelmoraSDK::VelmoraCore::Instance();
    if (!core) return;
    // Two limits apply, and the first one reached ends the wait: 600 rounds of 1/60 s are 10 s of
    // the game's clocks, which retries wait for, and 3 s pass on the machine's, which network
    // answers take. Whatever still waits then is left undelivered.
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(kDrainSeconds));
    for (int round = 0; round < kDrainRounds && Clock::now() < until; ++round) {
        // All three must be empty: a request in flight may still fail and need another try.
        if (client.InFlight() == 0 && core->Queue().empty() && core->FailedQueue().empty()) return;
        // An answer is a round trip away: wait for one rather than spin through the rounds.
        if (client.InFlight() > 0 && world.MainThread().Empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The order matters: time passes so that retries fall due, then arrived answers are
        // handled, and only then do the queues send what these left. A task that throws is logged
        // and the drain goes on.
        world.PassRealTime(kFrameSeconds);
        for (const std::string& failure : world.MainThread().Drain())
            world.Log("engine")->error("a main-thread task threw: {}", failure);
        core->ProcessQueues(true);
    }
}

void SimulateDelivery::Count(std::int64_t made, const DeliveringHttpClient& client) {
    made_ += made;
    delivered_ += client.Accepted();
}

nlohmann::ordered_json SimulateDelivery::Summary() {
    // Each total is read once, so the three numbers below agree with one another.
    const std::int64_t made = made_;
    const std::int64_t delivered = delivered_;
    // Held at 0 from below: 100 made and 98 delivered leave 2, while 100 made and 103 delivered
    // leave 0 and not -3.
    nlohmann::ordered_json summary = {{"url", url_},
                                      {"made", made},
                                      {"delivered", delivered},
                                      {"undelivered", std::max<std::int64_t>(made - delivered, 0)}};
    if (service_) {
        const server::StoreCounts counts = service_->Store().Counts();
        std::int64_t rejected = 0;
        // The store keeps rejections by reason; the summary wants only their sum.
        for (const auto& [reason, count] : counts.rejections) rejected += count;
        summary["service"] = {{"accepted", counts.accepted},
                              {"duplicates", counts.duplicates},
                              {"rejected", rejected}};
    }
    return summary;
}

// Works from the summary and not from the members, so the sentence and the JSON show the same
// numbers. The document must have Summary's keys, since they are read without a test; only
// "service" may be missing.
std::string SimulateDelivery::Line(const nlohmann::ordered_json& summary) {
    auto count = [&](const nlohmann::ordered_json& from, const char* name) {
        return std::to_string(from[name].get<std::int64_t>());
    };
    std::string line = "delivery to " + summary["url"].get<std::string>() + ": " +
                       count(summary, "made") + " records made, " + count(summary, "delivered") +
                       " delivered, " + count(summary, "undelivered") + " undelivered";
    if (summary.contains("service")) {
        const auto& service = summary["service"];
        line += "; the service: " + count(service, "accepted") + " accepted, " +
                count(service, "duplicates") + " duplicates, " + count(service, "rejected") +
                " rejected";
    }
    return line;
}

}  // namespace cli

#pragma once

#include "apps/nearmiss/simulate/SimulateFigures.h"
#include "engine/SceneDocuments.h"
#include "platform/simulated/SimulatedAdSettings.h"
#include "platform/simulated/SimulatedStoreSettings.h"
#include "sim/PlayerProfile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cli {

class SimulateDelivery;

// What every simulated player's world is made with, read once.
struct PlayerWorldSetup {
    platform::SimulatedAdSettings ads;
    platform::SimulatedStoreSettings store;
    // Shared by every world on every thread.
    std::shared_ptr<engine::SceneDocuments> scenes = std::make_shared<engine::SceneDocuments>();
    // Levels each player leaves, as `play --levels` counts them.
    int levels = 20;
    // Where the records go; none: they are counted, not sent.
    SimulateDelivery* delivery = nullptr;
};

// The seed of player `index` of a run seeded `seed`.
std::uint64_t PlayerSeed(std::uint64_t seed, std::size_t index);

// The device id of the player seeded `seed` under document `document`: each
// install of a run is on a device of its own, so a service tells their
// records apart.
std::string DeviceIdOf(std::uint64_t seed, std::size_t document);

// One fresh install played by the autopilot as `play --fresh` plays it, in a
// world of its own on the calling thread with its stores in memory, the open
// request answered with `openAnswer` (document number `document`) and every
// record counted, and sent only with the setup's delivery.
// `onRecord` sees each record as it is made; `levelsLeft` counts the levels
// as they are left, for a progress line.
PlayerFigures PlaySimulatedPlayer(
    const PlayerWorldSetup& setup, const std::string& openAnswer, const sim::PlayerProfile& profile,
    int profileIndex, std::uint64_t seed, std::size_t document,
    const std::function<void(std::string_view url, std::string_view record)>& onRecord = {},
    std::atomic<long long>* levelsLeft = nullptr);

}  // namespace cli

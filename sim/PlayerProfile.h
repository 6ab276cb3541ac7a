#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// How a simulated player plays: how often it fails a level or loses a race,
// how often it asks for each rewarded video, and how long it hesitates
// (seconds of game time) before the touch that starts a level and before
// pressing an end screen's button.
struct PlayerProfile {
    std::string name;
    double levelFailChance = 0;
    double raceLossChance = 0;
    // The race-restart video after a race loss.
    double videoChance = 0;
    // One upgrade video on the start screen, at most once per level.
    double upgradeVideoChance = 0;
    // The win screen's money claim instead of going on.
    double cashVideoChance = 0;
    // The car offer's video instead of its decline.
    double offerVideoChance = 0;
    // Buying no-ads on the start screen after an interstitial, and
    // cancelling in the store's dialog once there.
    double noAdsChance = 0;
    double purchaseCancelChance = 0;
    // Opening the shop from a level's start screen, at most once per level;
    // there, claiming the pack browsed by its video when it can be claimed,
    // and making it the pack in use when it is owned.
    double shopChance = 0;
    double packClaimChance = 0;
    double packSelectChance = 0;
    // Allowing notifications at the push prompt; otherwise the player denies them.
    double pushGrantChance = 1;
    // Leaving the game between levels for a while (seconds on the host's
    // clock) and coming back to it.
    double leaveChance = 0;
    double awayMin = 60;
    double awayMax = 600;
    // Coming back by pressing the game's notification rather than by itself.
    double notificationReturnChance = 0;
    double startPauseMin = 0.5;
    double startPauseMax = 1.5;
    double buttonPauseMin = 0.5;
    double buttonPauseMax = 1.5;

    // Why these values cannot describe a player (a chance outside 0..1, a
    // negative pause, a minimum above its maximum), or empty.
    std::string Problem() const;

    // Every member but the name, as a profile file names it, those a file left
    // out at their defaults: profiles that play alike write the same text.
    nlohmann::json Values() const;
};

// A profile read from a file, or a one-line reason naming the file.
struct LoadedProfile {
    std::optional<PlayerProfile> profile;
    std::string error;
};

// Reads the profile `name` from a document of named profiles
// ({"casual": {"levelFailChance": 0.2, ...}, ...}); members left out keep
// their defaults.
LoadedProfile LoadPlayerProfile(const std::filesystem::path& file, std::string_view name);

}  // namespace sim

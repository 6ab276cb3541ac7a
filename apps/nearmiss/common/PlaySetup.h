#pragma once

#include "engine/Connection.h"
#include "game/level/LevelEvents.h"
#include "game/services/analytics/VelmoraSettings.h"
#include "game/services/analytics/records/VelmoraRequest.h"
#include "platform/simulated/SimulatedAdSettings.h"
#include "platform/simulated/SimulatedNativeDialogs.h"
#include "platform/simulated/SimulatedPushNotifications.h"
#include "platform/simulated/SimulatedStoreSettings.h"
#include "sim/PlayerProfile.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// What `play` and `simulate` both do to set a player's world going and to
// follow it.
namespace cli {

// 60 frames per second of game time.
inline constexpr float kFrameSeconds = 1.0f / 60;
// A run that leaves no level for this long of game time is stuck.
inline constexpr double kStallSeconds = 600;

// The simulated network's settings: the file given or the content's, with
// the fill given; none, with `error`, when they cannot be used.
std::optional<platform::SimulatedAdSettings> LoadAdSettings(const std::string& file,
                                                            std::optional<double> fill,
                                                            std::string& error);
// The simulated store's settings: the file given or content/products.json.
std::optional<platform::SimulatedStoreSettings> LoadStoreSettings(const std::string& file,
                                                                  std::string& error);

// The push prompt's answer: "grant", "deny", "ignore", or empty for the
// profile's, drawn from the seed.
platform::SimulatedPushSettings PushAnswer(std::string_view push, const sim::PlayerProfile& profile,
                                           std::uint64_t seed);

// The base address of another analytics service, as `--analytics` gives it,
// without its trailing slashes; none, with `error`, when it is not http or https.
std::optional<std::string> AnalyticsAddress(std::string_view url, std::string& error);

// The game's identity from its settings, as `adjust` changes it, provided to
// the world before the analytics core wakes.
void ProvideIdentity(engine::Engine& world,
                     const std::function<void(VelmoraSDK::VelmoraSettings&)>& adjust);

// The version the service asks for once the game shows the update prompt,
// which ends the start: the game never begins.
std::optional<std::string> UpdateDemanded(const platform::SimulatedNativeDialogs& dialogs);

// Follows a player's world as the frames go: every scene load, every
// request the analytics core queues (from the first load on, once the core
// is there), every level ending, and every level left (when the next scene
// comes). Made before anything that should hear of a level after it is left.
class LevelWatch {
public:
    struct Hooks {
        std::function<void(int buildIndex)> loaded;
        std::function<void(const VelmoraSDK::VelmoraRequest&)> queued;
        std::function<void(const game::LevelEnding&)> ended;
        std::function<void(const game::LevelEnding&)> left;
    };

    LevelWatch(engine::Engine& world, Hooks hooks);
    LevelWatch(const LevelWatch&) = delete;
    LevelWatch& operator=(const LevelWatch&) = delete;

    int Left() const { return left_; }
    // No level was left for kStallSeconds of game time.
    bool Stalled() const;

private:
    engine::Engine& world_;
    Hooks hooks_;
    int left_ = 0;
    double lastLeft_ = 0;
    std::optional<game::LevelEnding> ending_;
    std::optional<engine::Connection> queued_;
    engine::Connection endings_;
    engine::Connection loads_;
};

// A progress line on standard error when it is a terminal, redrawn at most
// ten times a second and wiped at the end.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, long long total, std::string unit);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool Shown() const { return shown_; }
    // `done` of the total, then the words after it.
    void Show(long long done, std::string_view after);

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    long long total_;
    std::string unit_;
    bool shown_;
    Clock::time_point next_{};
};

}  // namespace cli

#pragma once

#include "game/services/analytics/Params.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace VelmoraSDK {

// The analytics facade every caller of the game goes through. It never fails
// and never blocks: a call queues one record with the core or logs why not.
// Main thread only; it reaches the core of the current world.
class Velmora {
public:
    static constexpr std::string_view LEVEL_STARTED = "level_started";
    static constexpr std::string_view LEVEL_COMPLETED = "level_completed";
    static constexpr std::string_view LEVEL_FAILED = "level_failed";

    // Hands the loader's flags to the core, which starts from them.
    static void Init(bool isOldUser, bool gdprSupported);

    // No bag is an empty one: its slots are "" and 0 either way.
    static void Event(std::string_view type, std::int32_t level, const Params& params = {});
    // Also makes the level the SDK's current one, with or without a core.
    static void LevelStarted(std::int32_t level, const Params& params = {});
    static void LevelCompleted(std::int32_t level, const Params& params = {});
    static void LevelFailed(std::int32_t level, const Params& params = {});
    // "ads_sdk_" + type at level -1, only while the ad settings ask for
    // callback logs; each text becomes a parameter only when it is not empty.
    static void AdEvent(std::string_view type, std::string_view adUnitId, std::string_view error);
    // The ad network's impression data, as it came, to the revenue endpoint.
    static void IronsourceAdRevenueEvent(std::string_view impressionData);
    // Whether the player consented, by the service's open answer.
    static bool UserGDPRConsent();

    // Answers later whether purchases are barred for this player, asking the
    // service at once. Any failure counts as barred, with an error dialog.
    using IapStatusCallback = std::function<void(bool barred, std::string_view message)>;
    static void IsIapBanned(IapStatusCallback callback);
    // A native dialog with one dismiss action.
    static void ShowAlertDialog(std::string_view title, std::string_view message);
};

}  // namespace VelmoraSDK

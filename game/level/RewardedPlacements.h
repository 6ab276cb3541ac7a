#pragma once

#include "game/level/AnalyticsHook.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace game {

// What the pending rewarded video pays for.
enum class RewardType : std::int32_t {
    CashReward = 0,
    LevelUpgrade = 1,
    IncomeUpgrade = 2,
    NearUpgrade = 3,
    Offer = 4,
    PackClaim = 5,
    RaceRestart = 6,
};

// Who sends one of a placement's events.
enum class SentBy {
    // The ad manager, through the level controller's hook; without a
    // controller, the hook's event directly.
    Hook,
    // The ad manager itself, its event directly.
    AdManager,
    // The scene's button, through the hook; the ad manager sends nothing.
    Scene,
};

struct PlacementEvent {
    AnalyticsHook hook;
    SentBy sentBy = SentBy::Hook;
};

// Where a video that paid nothing (skipped, or failed to show) leaves the player.
enum class Unpaid { Stays, NextLevel, Reload };

// A place in the game that offers a rewarded video. The ad manager's
// requests and its answer to each video's result, the names of the reward
// kinds and the level controller's hooks of the videos are all made from
// these rows: a new placement is a row and the button that calls its request.
struct RewardedPlacement {
    // The reward kind's name, in what the ad manager announces; the same in
    // every row of a kind.
    std::string_view name;
    // The ad manager's operation that asks for the video, by name or from
    // code. An amount of cash, the offer's car change or a pack number comes
    // with it, as its kind takes one.
    std::string_view request;
    RewardType kind;
    // When the video is asked for, and when it pays.
    PlacementEvent asked;
    PlacementEvent paid;
    // The ad manager's operation that pays for a finished video.
    std::string_view reward;
    Unpaid unpaid;
    // Offered in the shop, which names the pack it claims; elsewhere a pack
    // claim of 0 is the pack due at the current level.
    bool inShop = false;
};

inline constexpr auto kRewardedPlacements = std::to_array<RewardedPlacement>({
    {"CashReward",
     "showRewardedCashGain",
     RewardType::CashReward,
     {{"rw_claim3xClick", "rw_claim3xClick"}},
     {{"rw_claim3xSuccess", "rw_claim3xSuccess"}, SentBy::AdManager},
     "CashReward",
     Unpaid::NextLevel},
    {"LevelUpgrade",
     "showRewardedLevelButton",
     RewardType::LevelUpgrade,
     {{"rw_LevelClick", "rw_levelClick"}},
     {{"rw_LevelSuccess", "rw_levelSuccess"}},
     "LevelReward",
     Unpaid::Reload},
    {"IncomeUpgrade",
     "showRewardedIncomeButton",
     RewardType::IncomeUpgrade,
     {{"rw_incomeClick", "rw_incomeClick"}},
     {{"rw_incomeSuccess", "rw_incomeSuccess"}},
     "IncomeReward",
     Unpaid::Reload},
    {"NearUpgrade",
     "showRewardedNearMissButton",
     RewardType::NearUpgrade,
     {{"rw_nearMissClick", "rw_nearMissClick"}},
     {{"rw_nearMissSuccess", "rw_nearMissSuccess"}},
     "NearMissReward",
     Unpaid::Stays},
    {"Offer",
     "showRewardedOffer",
     RewardType::Offer,
     {{"rw_OfferClick", "rw_offerClick"}, SentBy::Scene},
     {{"rw_OfferSuccess", "rw_offerSuccess"}, SentBy::AdManager},
     "OfferReward",
     Unpaid::Stays},
    {"PackClaim",
     "showRewardedPackClaimShop",
     RewardType::PackClaim,
     {{"rw_PackClick", "rw_packClick"}},
     {{"rw_PackSuccess", "rw_packSuccess"}},
     "PackReward",
     Unpaid::Stays},
    {"PackClaim",
     "showRewardedPackClaimShopEvent",
     RewardType::PackClaim,
     {{"rw_PackClickShop", "rw_packClickShop"}},
     {{"rw_PackSuccessShop", "rw_packSuccessShop"}},
     "PackReward",
     Unpaid::Stays,
     true},
    {"RaceRestart",
     "showRewardedRestartRace",
     RewardType::RaceRestart,
     {{"rw_RaceRestartClick", "rw_RaceRestartClick"}},
     {{"rw_RaceRestartSuccess", "rw_RaceRestartSuccess"}},
     "RestartRaceLevel",
     Unpaid::Stays},
});

// The first row of a kind; none for a value no row has.
constexpr const RewardedPlacement* FirstPlacementOf(RewardType type) {
    for (const RewardedPlacement& placement : kRewardedPlacements)
        if (placement.kind == type) return &placement;
    return nullptr;
}

// "CashReward", "LevelUpgrade", ..., as the rows name the kinds; "unknown"
// for a value no row has.
constexpr std::string_view RewardTypeName(RewardType type) {
    const RewardedPlacement* placement = FirstPlacementOf(type);
    return placement ? placement->name : "unknown";
}

}  // namespace game

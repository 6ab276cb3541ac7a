/*
 * Ties each remote key to the type it is read as, the default passed and the texts of the settings
 * reference. The type argument selects the getter in RemoteSetting::Read, so changing it changes
 * both how the stored text is parsed and what the reader receives. The constants have different
 * types, so the list at the end holds them as variants. It is written by hand: a new constant must
 * be added there to be part of the report.
 */
#pragma once

#include "game/state/RemoteSetting.h"

#include <array>
#include <variant>

// Every remote setting the game reads, each with the getter and default of its
// call sites. A key read with two different defaults gets one constant per
// default.
namespace game::remote {

// An absent, null or unreadable value reads as 0, so without a remote text the game plays table A.
inline constexpr RemoteSetting<int> kAbLevel{
    "ablevelv1.7bc", 0, "switch",
    "the level table: 0 plays table A; 1 table B with its own opening run; any other value "
    "table B after table A's opening run",
    "the boot router at start-up, the level controller before its first frame, the shop when "
    "it opens"};
// Without a default, Read returns an optional, which lets ChooseSchedule tell an absent text from
// a stored one before it falls back.
inline constexpr RemoteSetting<NoDefault> kRaceRewards{
    "raceRewards",
    {},
    "entries separated by \"*\"",
    "the race reward schedule, ten rungs to a ladder: L adds levels, M money, P unlocks pack 8; "
    "absent: the built-in schedule",
    "the level controller and the race results screen, before their first frame"};
inline constexpr RemoteSetting<int> kFirstInterstitialLevel{
    "firstInterstitialLevel", 0, "level number",
    "the win screen asks for interstitials from the end of level number N - 1 on (with 3, from "
    "the end of level 2); 0 or 1: from the first level",
    "the level controller and the ad manager, when they are created"};
// Parsed in the invariant culture, so "30.5" means the same on every device.
inline constexpr RemoteSetting<float> kInterstitialInterval{
    "interstitialInterval", 0.0f, "seconds of game time",
    "the least time between two interstitials; 0: none", "the ad manager, when it is created"};
// Only the words True and False parse, in any case; a value of "1" reads as the default, false.
inline constexpr RemoteSetting<bool> kIsBannerActive{
    "isBannerActive", false, "", "True shows the banner ad",
    "the ad manager, when the ad service is ready"};
inline constexpr RemoteSetting<int> kIosReviewLevel{"iosReviewLevel", 0, "level number",
                                                    "nothing: the level controller only keeps it",
                                                    "the level controller, when it is created"};
inline constexpr RemoteSetting<NoDefault> kSkinPackReorder{
    "skinPackReorderv1.7",
    {},
    "pack numbers separated by \"*\"",
    "the pack each shop position shows, position 0 first (\"0*1*3*5*2*4\" shows pack 3 at "
    "position 2); absent: the scene's own order",
    "the shop when it opens, the level controller when it is created"};
// The default passed is 0, so an absent key and a stored "0" look the same to the reader, and both
// mean 4 levels.
inline constexpr RemoteSetting<int> kPackOfferInterval{
    "packOfferInterval", 0, "levels", "levels per step of a pack's unlock progress; 0: 4",
    "each pack node, before its first frame"};
inline constexpr RemoteSetting<bool> kIsDrdTestMode{
    "is_drd_test_mode", false, "",
    "True puts the purchase system in its test mode, on Android only (never on this host)",
    "the purchase system, at each purchase decision"};

using AnySetting = std::variant<RemoteSetting<NoDefault>, RemoteSetting<int>, RemoteSetting<float>,
                                RemoteSetting<bool>>;

// In the order `nearmiss remote` reports them.
inline constexpr auto kAll = std::to_array<AnySetting>(
    {kAbLevel, kRaceRewards, kFirstInterstitialLevel, kInterstitialInterval, kIsBannerActive,
     kIosReviewLevel, kSkinPackReorder, kPackOfferInterval, kIsDrdTestMode});

}  // namespace game::remote

#pragma once

#include "game/state/RemoteSetting.h"

#include <array>
#include <variant>

// Every remote setting the game reads, each with the getter and default of its
// call sites. A key read with two different defaults gets one constant per
// default.
namespace game::remote {

inline constexpr RemoteSetting<int> kAbLevel{"ablevelv1.7bc", 0};
inline constexpr RemoteSetting<NoDefault> kRaceRewards{"raceRewards"};
inline constexpr RemoteSetting<int> kFirstInterstitialLevel{"firstInterstitialLevel", 0};
inline constexpr RemoteSetting<float> kInterstitialInterval{"interstitialInterval", 0.0f};
inline constexpr RemoteSetting<bool> kIsBannerActive{"isBannerActive", false};
inline constexpr RemoteSetting<int> kIosReviewLevel{"iosReviewLevel", 0};
inline constexpr RemoteSetting<NoDefault> kSkinPackReorder{"skinPackReorderv1.7"};
inline constexpr RemoteSetting<int> kPackOfferInterval{"packOfferInterval", 0};
inline constexpr RemoteSetting<bool> kIsDrdTestMode{"is_drd_test_mode", false};

using AnySetting = std::variant<RemoteSetting<NoDefault>, RemoteSetting<int>, RemoteSetting<float>,
                                RemoteSetting<bool>>;

// In the order `nearmiss remote` reports them.
inline constexpr auto kAll = std::to_array<AnySetting>(
    {kAbLevel, kRaceRewards, kFirstInterstitialLevel, kInterstitialInterval, kIsBannerActive,
     kIosReviewLevel, kSkinPackReorder, kPackOfferInterval, kIsDrdTestMode});

}  // namespace game::remote

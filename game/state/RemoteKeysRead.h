#pragma once

#include "game/state/ProgressKeys.h"

#include <array>
#include <string_view>
#include <variant>

namespace game {

enum class RemoteGetter { Get, GetInt, GetFloat, GetBool };

std::string_view GetterName(RemoteGetter getter);

// A remote setting the game reads, with the getter and the default its call
// site passes (none for a plain text read).
struct RemoteKeyRead {
    std::string_view key;
    RemoteGetter getter;
    std::variant<std::monostate, int, float, bool> defaultValue;
};

inline constexpr std::array<RemoteKeyRead, 9> kRemoteKeysRead{{
    {keys::kAbLevel, RemoteGetter::GetInt, 0},
    {keys::kRaceRewards, RemoteGetter::Get, std::monostate{}},
    {keys::kFirstInterstitialLevel, RemoteGetter::GetInt, 0},
    {keys::kInterstitialInterval, RemoteGetter::GetFloat, 0.0f},
    {keys::kIsBannerActive, RemoteGetter::GetBool, false},
    {keys::kIosReviewLevel, RemoteGetter::GetInt, 0},
    {keys::kSkinPackReorder, RemoteGetter::Get, std::monostate{}},
    {keys::kPackOfferIntervalRemote, RemoteGetter::GetInt, 0},
    {keys::kIsDrdTestMode, RemoteGetter::GetBool, false},
}};

}  // namespace game

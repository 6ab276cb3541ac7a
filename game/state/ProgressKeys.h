#pragma once

#include <string>
#include <string_view>

// Every preference key and saved variable the game code touches, in one place
// (remote settings: game/state/RemoteSettings.h).
namespace game::keys {

// Preference store (integers, and one text).
inline constexpr std::string_view kCLevel = "cLevel";
inline constexpr std::string_view kRLevel = "rLevel";
inline constexpr std::string_view kAttempt = "attempt";
inline constexpr std::string_view kPackAvailable2 = "packAvailable2";
inline constexpr std::string_view kPopUpShown = "popUpShown";
inline constexpr std::string_view kNotificationEventSent = "notification_event_sent";
inline constexpr std::string_view kRestorePurchaseKeys = "PrefKeyRestorePurchaseKeys";
// "rewardPack" + N: 1 once car pack N is unlocked.
std::string RewardPack(int pack);

// Saved variables.
inline constexpr std::string_view kMoney = "Money";
inline constexpr std::string_view kStartLevel = "StartLevel";
inline constexpr std::string_view kNonButtonStartLevel = "NonButtonStartLevel";
inline constexpr std::string_view kCashLevel = "CashLevel";
inline constexpr std::string_view kNearLevel = "NearLevel";
inline constexpr std::string_view kIncomeWatched = "IncomeWatched";
inline constexpr std::string_view kLevelWatched = "LevelWatched";
inline constexpr std::string_view kNearWatched = "NearWatched";
inline constexpr std::string_view kCarOfferClaimed = "CarOfferClaimed";
inline constexpr std::string_view kRaceWinCount = "RaceWinCount";
inline constexpr std::string_view kRaceRestartCount = "RaceRestartCount";
inline constexpr std::string_view kActivePack = "ActivePack";
inline constexpr std::string_view kIapNoads = "iap_noads";
inline constexpr std::string_view kPackOfferInterval = "PackOfferInterval";
inline constexpr std::string_view kPackToProgress = "PackToProgress";
inline constexpr std::string_view kShowPackOffer = "ShowPackOffer";
inline constexpr std::string_view kHaptic = "Haptic";
inline constexpr std::string_view kSound = "Sound";
// "PackActive" + N: pack N has been claimed and activated.
std::string PackActive(int pack);

}  // namespace game::keys

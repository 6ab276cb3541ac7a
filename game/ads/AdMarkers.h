#pragma once

#include "engine/Behaviour.h"

namespace game {

// Markers of the ad and purchase screens, found by type. Only the purchase
// listener looks one up (NoAdsButton, hidden once no-ads is owned); the
// others tag objects for the scenes' own use.
class NoAdsButton : public engine::Behaviour {};
class NoAdsPopUp : public engine::Behaviour {};
class NoAdsPopUpBuy : public engine::Behaviour {};
class NoAdsPopUpNoThanks : public engine::Behaviour {};
class RestorePurchase : public engine::Behaviour {};
// A claim button and the skip button paired with it.
class InterClaim : public engine::Behaviour {};
class InterSkip : public engine::Behaviour {};
class SkipButton : public engine::Behaviour {};
class StopButton : public engine::Behaviour {};
class NearMissButton : public engine::Behaviour {};
class UpgradeCash : public engine::Behaviour {};
class UpgradeNear : public engine::Behaviour {};

}  // namespace game

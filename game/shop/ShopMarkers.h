#pragma once

#include "engine/Behaviour.h"

namespace game {

// The car offer's decline button. The ad manager presses the first active one
// below the level controller once an offer or pack reward is stored, so the
// scene goes on as if the player had declined.
class CarOfferNoThanks : public engine::Behaviour {};

// Markers the level graphs find their screens' objects by; nothing in the
// library looks them up. A namespace of their own, since their names are the
// scenes' and one (MoneyText) is a game function's as well.
namespace markers {

// The car offer.
class CarOfferCanvas : public engine::Behaviour {};
class CarOfferButton : public engine::Behaviour {};
class CarOfferSprite : public engine::Behaviour {};
class CarOfferOldLevelText : public engine::Behaviour {};
class CarOfferNewLevelText : public engine::Behaviour {};
// The pack offer and its two claim buttons.
class PackOfferCanvas : public engine::Behaviour {};
class Pack1ClaimButton : public engine::Behaviour {};
class Pack2ClaimButton : public engine::Behaviour {};
// The shop.
class ShopCarPackName : public engine::Behaviour {};
class ShopClaimButton : public engine::Behaviour {};
class ShopExitButton : public engine::Behaviour {};
class ShopNoThanks : public engine::Behaviour {};
// Texts and collectibles of the level.
class PlayerLevelText : public engine::Behaviour {};
class MoneyText : public engine::Behaviour {};
class CarCollectible : public engine::Behaviour {};
class CarTextBox : public engine::Behaviour {};
class CollectibleLevelText : public engine::Behaviour {};
// Parts of the car.
class BackTrails : public engine::Behaviour {};
class BackWheel : public engine::Behaviour {};
class FrontWheel : public engine::Behaviour {};
class FrontTyreRef : public engine::Behaviour {};
// The interface and what the graphs tune.
class AnimatorSpeed : public engine::Behaviour {};
class DebugText : public engine::Behaviour {};
class UIArrow : public engine::Behaviour {};
class SettingsButton : public engine::Behaviour {};

}  // namespace markers

}  // namespace game

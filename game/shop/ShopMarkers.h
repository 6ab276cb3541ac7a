#pragma once

#include "engine/Behaviour.h"

namespace game {

// The car offer's decline button. The ad manager presses the first active one
// below the level controller once an offer or pack reward is stored, so the
// scene goes on as if the player had declined.
class CarOfferNoThanks : public engine::Behaviour {};

}  // namespace game

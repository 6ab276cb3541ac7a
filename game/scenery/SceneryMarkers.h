#pragma once

#include "engine/Behaviour.h"

namespace game {

// Markers of the level scenery that the level graphs find by type.
class rampfaker : public engine::Behaviour {};
class UpgradeLevel : public engine::Behaviour {};

}  // namespace game

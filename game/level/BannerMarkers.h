#pragma once

#include "engine/Behaviour.h"

namespace game {

// The banner layout's two markers, found by type below the level controller:
// the banner's background while banner ads run, and what stands in its place
// once the player owns no-ads.
class androidbox : public engine::Behaviour {};
class iosbox : public engine::Behaviour {};

}  // namespace game

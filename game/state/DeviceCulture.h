#pragma once

#include "platform/Culture.h"

namespace engine {
class Engine;
}

namespace game {

// The device culture the host gave the world, or the invariant one when it
// gave none.
const platform::Culture& DeviceCulture(engine::Engine& world);

}  // namespace game

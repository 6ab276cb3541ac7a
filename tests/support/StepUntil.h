#pragma once

#include "engine/Engine.h"

#include <chrono>
#include <functional>

namespace testing_support {

// Steps the world, with a short real pause between frames, until `done` holds;
// false when it still does not after `limit` of real time or 2,000 frames.
bool StepUntil(engine::Engine& world, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace testing_support

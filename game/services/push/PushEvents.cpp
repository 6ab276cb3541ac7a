/*
 * The first caller creates the world's PushEvents; later callers share it.
 */
#include "game/services/push/PushEvents.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"

namespace StudioQuillon {

PushEvents& PushEvents::Of(engine::Engine& world) {
    return world.Services().GetOrCreate<PushEvents>();
}

}  // namespace StudioQuillon

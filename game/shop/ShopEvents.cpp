/*
 * The first caller creates the world's ShopEvents; later callers share it.
 */
#include "game/shop/ShopEvents.h"

#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"

namespace game {

ShopEvents& ShopEvents::Of(engine::Engine& world) {
    return world.Services().GetOrCreate<ShopEvents>();
}

}  // namespace game

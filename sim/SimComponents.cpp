/*
 * Makes LevelScript known to the component registry under the name "LevelScript".
 */
#include "sim/SimComponents.h"

#include "engine/ComponentRegistry.h"
#include "sim/LevelScript.h"

namespace sim {

void RegisterSimComponents(engine::ComponentRegistry& registry) {
    registry.Register<LevelScript>("LevelScript");
}

}  // namespace sim

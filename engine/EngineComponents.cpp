#include "engine/EngineComponents.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry&) {}

}  // namespace engine

/*
 * Binds each simulated component class to the name of its platform base class, so
 * "CharacterAnimationPlayer" in the registry stands for SimulatedAnimationPlayer.
 */
#include "platform/simulated/SimulatedComponents.h"

#include "engine/ComponentRegistry.h"
#include "platform/simulated/SimulatedCharacterKit.h"

namespace platform {

void RegisterSimulatedComponents(engine::ComponentRegistry& registry) {
    registry.Register<SimulatedFemaleCharacterMaker>("FemaleCharacterMaker");
    registry.Register<SimulatedMaleCharacterMaker>("MaleCharacterMaker");
    registry.Register<SimulatedAnimationPlayer>("CharacterAnimationPlayer");
}

}  // namespace platform

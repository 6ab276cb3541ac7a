/*
 * Describes the emission rate as a named field, and Play and Stop as operations callable by name.
 */
#include "engine/components/ParticleSystem.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void ParticleSystem::Describe(ComponentTypeBuilder<ParticleSystem>& type) {
    type.Field("emissionRate", &ParticleSystem::emissionRate)
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop);
}

}  // namespace engine

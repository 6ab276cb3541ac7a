/*
 * Registers the enabled flag as a field of the renderer's component type.
 */
#include "engine/components/Renderer.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Renderer::Describe(ComponentTypeBuilder<Renderer>& type) {
    type.Field("enabled", &Renderer::enabled);
}

}  // namespace engine

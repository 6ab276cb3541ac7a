/*
 * Registers the trail's own flag, the enabled flag inherited from Renderer, and Clear as a named
 * operation.
 */
#include "engine/components/TrailRenderer.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void TrailRenderer::Describe(ComponentTypeBuilder<TrailRenderer>& type) {
    type.Field("enabled", &TrailRenderer::enabled)
        .Field("emitting", &TrailRenderer::emitting)
        .Operation("Clear", &TrailRenderer::Clear);
}

}  // namespace engine

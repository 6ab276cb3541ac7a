/*
 * Registers the canvas's sorting order as a described field.
 */
#include "engine/ui/Canvas.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Canvas::Describe(ComponentTypeBuilder<Canvas>& type) {
    type.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine

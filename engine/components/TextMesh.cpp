/*
 * Registers the text and colour fields, and clamps alpha as it is set: 1.5 is stored as 1.
 */
#include "engine/components/TextMesh.h"

#include "engine/ComponentRegistry.h"

#include <algorithm>

namespace engine {

void TextMesh::Describe(ComponentTypeBuilder<TextMesh>& type) {
    type.Field("text", &TextMesh::text).Field("color", &TextMesh::color);
}

void TextMesh::SetAlpha(float alpha) { color.a = std::clamp(alpha, 0.0f, 1.0f); }

}  // namespace engine

#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>

namespace engine {

// A text drawn in the scene, not in the interface: no canvas, no raycasts.
// Its alpha is the colour's, kept within 0..1.
class TextMesh : public Component {
public:
    static void Describe(ComponentTypeBuilder<TextMesh>& type);

    std::string text;
    Color color = Color::White();

    float Alpha() const { return color.a; }
    void SetAlpha(float alpha);
};

}  // namespace engine

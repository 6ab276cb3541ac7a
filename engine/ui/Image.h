#pragma once

#include "engine/resources/Resources.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A picture drawn in the element's colour (none: a plain block of it);
// fillAmount shows the filled share of it (progress bars).
class Image : public Graphic {
public:
    static void Describe(ComponentTypeBuilder<Image>& type);

    Named<SpriteKind> sprite;
    float fillAmount = 1;
};

}  // namespace engine

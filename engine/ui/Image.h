#pragma once

#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

// A picture, by name, drawn in the element's colour; fillAmount shows the
// filled share of it (progress bars).
class Image : public Graphic {
public:
    static void Describe(ComponentTypeBuilder<Image>& type);

    std::string sprite;
    float fillAmount = 1;
};

}  // namespace engine

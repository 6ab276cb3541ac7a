#pragma once

#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

// A text element. Rich-text tags (<color=...>, <b>) stay in the text as written.
class Text : public Graphic {
public:
    static void Describe(ComponentTypeBuilder<Text>& type);

    std::string text;
};

}  // namespace engine

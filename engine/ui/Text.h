#pragma once

#include "engine/resources/Resources.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

// A text element. Rich-text tags (<color=...>, <b>) stay in the text as written.
class Text : public Graphic {
public:
    static void Describe(ComponentTypeBuilder<Text>& type);

    std::string text;
    // None: the interface's default font.
    Named<FontKind> font;
};

}  // namespace engine

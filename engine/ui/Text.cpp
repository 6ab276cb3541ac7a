/*
 * Exposes the text and font to scene files, after the shared graphic fields.
 */
#include "engine/ui/Text.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Text::Describe(ComponentTypeBuilder<Text>& type) {
    DescribeGraphic(type);
    type.Field("text", &Text::text).Field("font", &Text::font);
}

}  // namespace engine

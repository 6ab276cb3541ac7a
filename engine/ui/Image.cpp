/*
 * Registers the image's own fields after those it shares with other graphics.
 */
#include "engine/ui/Image.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Image::Describe(ComponentTypeBuilder<Image>& type) {
    DescribeGraphic(type);
    type.Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount);
}

}  // namespace engine

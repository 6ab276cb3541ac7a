/*
 * Registers the offer's picture list as a field, so that scenes can fill it.
 */
#include "game/shop/ImageHolderScript.h"

#include "engine/ComponentRegistry.h"

namespace game {

void ImageHolderScript::Describe(engine::ComponentTypeBuilder<ImageHolderScript>& type) {
    type.Field("offerImages", &ImageHolderScript::offerImages);
}

}  // namespace game

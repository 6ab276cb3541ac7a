#pragma once

#include "engine/render/ImageEffect.h"

namespace game {

class Blur : public engine::ImageEffect {
public:
    void OnRenderImage(engine::RenderTexture&, engine::RenderTexture&) override {}
};

}  // namespace game

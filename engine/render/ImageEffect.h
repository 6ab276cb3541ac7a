#pragma once

#include "engine/Behaviour.h"
#include "engine/render/RenderTexture.h"

namespace engine {

// A full-screen effect on a camera. Every rendered frame the camera's enabled
// effects run in component order, each reading the image the previous one wrote.
class ImageEffect : public Behaviour {
public:
    virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

}  // namespace engine

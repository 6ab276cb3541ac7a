#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/render/RenderTexture.h"

#include <cstdint>

namespace engine {

class Engine;

// A camera; the main one renders every frame, through its image effects when it has any.
class Camera : public Behaviour {
public:
    static void Describe(ComponentTypeBuilder<Camera>& type);

    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    // The first enabled camera on an active object tagged "MainCamera".
    static Camera* Main(Engine& world);

    // The last frame that went through image effects; empty before the first.
    const RenderTexture& Output() const { return output_; }
    // Frames this camera rendered as the main camera, with or without effects;
    // none while the world's rendering is off.
    std::uint64_t RenderedFrames() const { return renderedFrames_; }

private:
    friend void RenderFrame(Engine& world);
    friend class Graphics;
    // The output, sized to the world's screen.
    RenderTexture& ScreenTarget();

    RenderTexture output_;
    std::uint64_t renderedFrames_ = 0;
};

}  // namespace engine

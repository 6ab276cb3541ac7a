#pragma once

namespace engine {

class Camera;
class Material;
class RenderTexture;

// Drawing one image into another.
class Graphics {
public:
    // Draws the whole destination through the material's pass, or without a
    // material reads each destination pixel's centre from the source by its
    // filter mode (a plain copy at the same size). Pass -1 runs every pass of
    // the shader in turn, each reading what the one before drew.
    static void Blit(const RenderTexture& source, RenderTexture& destination,
                     const Material* material = nullptr, int pass = -1);
    // Straight to the camera's output, sized to the screen.
    static void Blit(const RenderTexture& source, Camera& camera,
                     const Material* material = nullptr, int pass = -1);
};

}  // namespace engine

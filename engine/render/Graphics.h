#pragma once

namespace engine {

class Camera;
class Material;
class RenderTexture;

// Drawing one image into another.
class Graphics {
public:
    // Every destination pixel is read from the source at its uv, through the
    // material's pass, or filtered by the source's mode without a material.
    // Pass -1 runs every pass of the shader in turn.
    static void Blit(const RenderTexture& source, RenderTexture& destination,
                     const Material* material = nullptr, int pass = -1);
    // Straight to the camera's output, sized to the screen.
    static void Blit(const RenderTexture& source, Camera& camera,
                     const Material* material = nullptr, int pass = -1);
};

}  // namespace engine

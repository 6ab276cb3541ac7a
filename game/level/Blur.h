#pragma once

#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

#include <memory>
#include <optional>

namespace game {

// The end screens' full-screen blur on the main camera: a downsample, then
// vertical and horizontal passes of the shader at 1 / 2^filter of the image.
class Blur : public engine::ImageEffect {
public:
    static void Describe(engine::ComponentTypeBuilder<Blur>& type);

    // Without it the effect draws nothing.
    std::shared_ptr<engine::Shader> blurShader;
    // Receives "_Param"; without one the effect keeps its own of `blurShader`.
    std::shared_ptr<engine::Material> blurMaterial;
    float radius = 3;
    // Below 0 counts as 0.
    int qualityIterations = 2;
    // Downsampling exponent, held to what leaves the image at least 1x1.
    int filter = 1;

    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

private:
    engine::Material& DrawingMaterial();
    int UsableFilter(int width, int height);

    std::shared_ptr<engine::Material> ownMaterial_;
    // The last filter value warned about, so a bad setting is told once, not every frame.
    std::optional<int> warnedFilter_;
};

}  // namespace game

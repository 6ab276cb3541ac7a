#include "engine/render/FastBlurShader.h"

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SeparableFilter.h"

#include <array>
#include <string>

namespace engine {

namespace {

constexpr FilterTap kCentre;

float Spacing(const Material& material) { return material.GetVector("_Param").x; }

void Downsample(const RenderTexture& source, RenderTexture& destination, const Material& material) {
    const float spacing = Spacing(material);
    const FilterTap corners[] = {{-spacing, 0.5f}, {spacing, 0.5f}};
    DrawSeparable(source, destination, corners, corners);
}

// Binomial weights: close to a Gaussian, and a flat image stays flat.
std::array<FilterTap, 5> BlurTaps(const Material& material) {
    const float spacing = Spacing(material);
    return {{{-2 * spacing, 1 / 16.0f},
             {-spacing, 4 / 16.0f},
             {0, 6 / 16.0f},
             {spacing, 4 / 16.0f},
             {2 * spacing, 1 / 16.0f}}};
}

void BlurVertically(const RenderTexture& source, RenderTexture& destination,
                    const Material& material) {
    DrawSeparable(source, destination, {&kCentre, 1}, BlurTaps(material));
}

void BlurHorizontally(const RenderTexture& source, RenderTexture& destination,
                      const Material& material) {
    DrawSeparable(source, destination, BlurTaps(material), {&kCentre, 1});
}

}  // namespace

Shader FastBlurShader() {
    return Shader(std::string(kFastBlurShader), {Downsample, BlurVertically, BlurHorizontally});
}

}  // namespace engine

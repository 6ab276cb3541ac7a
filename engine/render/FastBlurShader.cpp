/*
 * Builds the blur shader from three passes that all draw through DrawSeparable and differ only in
 * the taps they give each axis. The spacing is read from the material on every draw.
 */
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
    // Used on both axes, the two taps make four reads of weight 0.5 x 0.5 = 0.25, at (-1, -1), (1,
    // -1), (-1, 1) and (1, 1) for a spacing of 1.
    const FilterTap corners[] = {{-spacing, 0.5f}, {spacing, 0.5f}};
    DrawSeparable(source, destination, corners, corners);
}

// Binomial weights: a flat image stays flat, and passes repeated over the
// blur's iterations tend to a Gaussian.
std::array<FilterTap, 3> BlurTaps(const Material& material) {
    // If the vector was never set the spacing is 0: the three taps fall on one point and still
    // weigh 1 together.
    const float spacing = Spacing(material);
    return {{{-spacing, 0.25f}, {0, 0.5f}, {spacing, 0.25f}}};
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

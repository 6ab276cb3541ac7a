#include "engine/render/Graphics.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SeparableFilter.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

void Copy(const RenderTexture& source, RenderTexture& destination) {
    // At the same size every pixel centre falls on a source centre, whatever the filter.
    if (source.Width() == destination.Width() && source.Height() == destination.Height()) {
        std::copy(source.Pixels().begin(), source.Pixels().end(), destination.Pixels().begin());
        return;
    }
    const FilterTap centre;
    DrawSeparable(source, destination, {&centre, 1}, {&centre, 1});
}

}  // namespace

void Graphics::Blit(const RenderTexture& source, RenderTexture& destination,
                    const Material* material, int pass) {
    // A pass reads neighbours of the pixel it writes, so never draw an image into itself.
    if (&source == &destination) {
        const RenderTexture copy = source;
        Blit(copy, destination, material, pass);
        return;
    }
    if (!material) {
        Copy(source, destination);
        return;
    }
    if (!material->shader) throw std::logic_error("blit with a material that has no shader");
    const Shader& shader = *material->shader;
    shader.GetPass(std::max(pass, 0))(source, destination, *material);
    if (pass >= 0) return;
    RenderTexture previous;
    for (int i = 1; i < shader.PassCount(); ++i) {
        previous = destination;
        shader.GetPass(i)(previous, destination, *material);
    }
}

void Graphics::Blit(const RenderTexture& source, Camera& camera, const Material* material,
                    int pass) {
    Blit(source, camera.ScreenTarget(), material, pass);
}

}  // namespace engine

#include "engine/render/Graphics.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

#include <stdexcept>

namespace engine {

namespace {

template <class Read>
void DrawEachPixel(RenderTexture& destination, Read read) {
    for (int y = 0; y < destination.Height(); ++y) {
        for (int x = 0; x < destination.Width(); ++x)
            destination.SetPixel(x, y, read(destination.UvOf(x, y)));
    }
}

void RunPass(const RenderTexture& source, RenderTexture& destination, const Material& material,
             int pass) {
    const Shader::Pass& program = material.shader->GetPass(pass);
    DrawEachPixel(destination, [&](Vector2 uv) { return program(source, uv, material); });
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
        DrawEachPixel(destination, [&](Vector2 uv) { return source.Sample(uv); });
        return;
    }
    if (!material->shader) throw std::logic_error("blit with a material that has no shader");
    if (pass >= 0) {
        RunPass(source, destination, *material, pass);
        return;
    }
    RunPass(source, destination, *material, 0);
    for (int i = 1; i < material->shader->PassCount(); ++i) {
        const RenderTexture previous = destination;
        RunPass(previous, destination, *material, i);
    }
}

void Graphics::Blit(const RenderTexture& source, Camera& camera, const Material* material,
                    int pass) {
    Blit(source, camera.ScreenTarget(), material, pass);
}

}  // namespace engine

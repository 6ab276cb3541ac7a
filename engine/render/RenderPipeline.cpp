/*
 * Draws a frame for the main camera into a pooled image and passes it along the active effects,
 * the last writing to the camera's screen target. The list of effects is fixed before the first
 * one runs. Each source returns to the pool once its effect is done, so the loop holds at most two
 * pooled images.
 */
#include "engine/render/RenderPipeline.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/RenderTexturePool.h"

namespace engine {

namespace {

// There is no scene to draw; a checkerboard of the background colour and a
// darker shade gives effects edges to work on, the same every frame.
void DrawScene(RenderTexture& target, Color background) {
    constexpr int kCell = 8;
    const Color dark{background.r * 0.5f, background.g * 0.5f, background.b * 0.5f, background.a};
    for (int y = 0; y < target.Height(); ++y) {
        const std::span<Color> row = target.Row(y);
        // Pixel (8, 0) gives 1 + 0, odd, so dark; (8, 8) gives 1 + 1, so background.
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = (static_cast<int>(x) / kCell + y / kCell) % 2 ? dark : background;
    }
}

}  // namespace

void RenderFrame(Engine& world) {
    if (!world.Rendering()) return;
    Camera* camera = Camera::Main(world);
    if (!camera) return;
    // Counted before the checks below, so a frame without effects or screen area still counts.
    ++camera->renderedFrames_;
    std::vector<ImageEffect*> effects;
    for (ImageEffect* effect : camera->Owner().GetComponents<ImageEffect>()) {
        if (effect->IsActiveAndEnabled()) effects.push_back(effect);
    }
    const ScreenSize screen = world.Screen();
    if (effects.empty() || screen.width <= 0 || screen.height <= 0) return;

    auto& pool = world.Services().GetOrCreate<RenderTexturePool>();
    RenderTexture* source = &pool.GetTemporary(screen.width, screen.height);
    DrawScene(*source, camera->backgroundColor);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        RenderTexture& destination =
            last ? camera->ScreenTarget() : pool.GetTemporary(screen.width, screen.height);
        world.Guard(*effects[i], "OnRenderImage",
                    [&] { effects[i]->OnRenderImage(*source, destination); });
        // The screen target never reaches this call: it becomes the source only when the loop
        // ends.
        pool.ReleaseTemporary(*source);
        source = &destination;
    }
}

}  // namespace engine

/*
 * Blurs the image in temporaries borrowed from the world's texture pool. OnRenderImage shrinks the
 * source with pass 0, runs passes 1 and 2 in turn for each iteration, every one into a fresh
 * temporary, and draws the last result to the destination. UsableFilter bounds the shrinking, and
 * DrawingMaterial picks the material that carries the offsets.
 */
#include "game/level/Blur.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexturePool.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace game {

namespace {

using engine::RenderTexture;
using engine::RenderTexturePool;

// Gives a temporary back however the draw ends, so a failing pass cannot leak
// one image a frame.
struct Release {
    RenderTexturePool* pool;
    void operator()(RenderTexture* texture) const { pool->ReleaseTemporary(*texture); }
};
using Temporary = std::unique_ptr<RenderTexture, Release>;

Temporary GetTemporary(RenderTexturePool& pool, int width, int height,
                       engine::RenderTextureFormat format) {
    Temporary texture(&pool.GetTemporary(width, height, format), Release{&pool});
    texture->filterMode = engine::FilterMode::Bilinear;
    return texture;
}

}  // namespace

void Blur::Describe(engine::ComponentTypeBuilder<Blur>& type) {
    type.Field("blurShader", &Blur::blurShader)
        .Field("blurMaterial", &Blur::blurMaterial)
        .Field("radius", &Blur::radius)
        .Field("qualityIterations", &Blur::qualityIterations)
        .Field("filter", &Blur::filter);
}

void Blur::OnRenderImage(RenderTexture& source, RenderTexture& destination) {
    // The size check also protects UsableFilter, which needs both sides to be at least 1 to get a
    // shift that is not negative.
    if (!blurShader || source.Width() <= 0 || source.Height() <= 0) return;
    engine::Material& material = DrawingMaterial();
    const int shift = UsableFilter(source.Width(), source.Height());
    // The offset shrinks along with the image: a radius of 3 gives 1.5 at shift 1 and 0.75 at
    // shift 2.
    const float spread = radius * std::ldexp(1.0f, -shift);
    material.SetVector("_Param", {spread, -spread, 0, 0});
    source.filterMode = engine::FilterMode::Bilinear;

    auto& pool = World().Services().GetOrCreate<RenderTexturePool>();
    const int width = source.Width() >> shift;
    const int height = source.Height() >> shift;
    Temporary current = GetTemporary(pool, width, height, source.Format());
    engine::Graphics::Blit(source, *current, &material, 0);
    // Each round reaches one unit further: radius 3 at shift 1 with two iterations uses 1.5, then
    // 2.5. With no iterations the result is just the downsampled image.
    for (int i = 0; i < qualityIterations; ++i) {
        const float step = static_cast<float>(i);
        material.SetVector("_Param", {spread + step, -spread - step, 0, 0});
        for (int pass : {1, 2}) {
            Temporary next = GetTemporary(pool, width, height, source.Format());
            engine::Graphics::Blit(*current, *next, &material, pass);
            // The move gives the previous image back to the pool, so no more than two temporaries
            // are held at once.
            current = std::move(next);
        }
    }
    engine::Graphics::Blit(*current, destination);
}

engine::Material& Blur::DrawingMaterial() {
    if (blurMaterial) return *blurMaterial;
    // The effect's own material lasts across frames and is rebuilt only when blurShader has been
    // exchanged.
    if (!ownMaterial_ || ownMaterial_->shader != blurShader)
        ownMaterial_ = std::make_shared<engine::Material>(blurShader);
    return *ownMaterial_;
}

// For a 10x6 image the shorter side, 6, takes three bits, so the largest shift is 2 and the result
// is 2x1. A filter of 5 is then cut to 2, and one of -1 is raised to 0.
int Blur::UsableFilter(int width, int height) {
    // The largest shift that leaves both sides a pixel; beyond the bit width a
    // shift is not even defined.
    const int largest = std::bit_width(static_cast<unsigned>(std::min(width, height))) - 1;
    const int usable = std::clamp(filter, 0, largest);
    if (usable != filter && warnedFilter_ != filter) {
        warnedFilter_ = filter;
        World().Log("game")->warn("Blur on {}: filter {} does not fit a {}x{} image; using {}",
                                  engine::Quote(Owner().name), filter, width, height, usable);
    }
    return usable;
}

}  // namespace game

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/FastBlurShader.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/ShaderLibrary.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using engine::Material;
using engine::RenderTexture;
using engine::RenderTexturePool;

// The level's blur (radius 3, two iterations, half size), blit for blit and
// temporary for temporary as the camera effect runs it.
void LevelBlur(RenderTexturePool& pool, const RenderTexture& source, RenderTexture& destination,
               Material& material) {
    constexpr float kRadius = 3;
    constexpr int kIterations = 2;
    constexpr int kFilter = 1;
    const float w = 1.0f / static_cast<float>(1 << kFilter);
    material.SetVector("_Param", {kRadius * w, -kRadius * w, 0, 0});
    const int width = source.Width() >> kFilter;
    const int height = source.Height() >> kFilter;
    RenderTexture* current = &pool.GetTemporary(width, height, source.Format());
    engine::Graphics::Blit(source, *current, &material, 0);
    for (int i = 0; i < kIterations; ++i) {
        const float step = static_cast<float>(i);
        material.SetVector("_Param", {kRadius * w + step, -kRadius * w - step, 0, 0});
        for (int pass = 1; pass <= 2; ++pass) {
            RenderTexture& next = pool.GetTemporary(width, height, source.Format());
            engine::Graphics::Blit(*current, next, &material, pass);
            pool.ReleaseTemporary(*current);
            current = &next;
        }
    }
    engine::Graphics::Blit(*current, destination);
    pool.ReleaseTemporary(*current);
}

std::shared_ptr<Material> BlurMaterial() {
    return std::make_shared<Material>(engine::ShaderLibrary().Find(engine::kFastBlurShader));
}

// Black and white cells, so that every pass has edges to work on.
RenderTexture Checkerboard(int width, int height) {
    RenderTexture image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y,
                           (x / 8 + y / 8) % 2 ? engine::Color::White() : engine::Color::Black());
    }
    return image;
}

// The blur alone on a phone-sized frame.
void BM_LevelBlur360x640(benchmark::State& state) {
    RenderTexturePool pool;
    const RenderTexture source = Checkerboard(360, 640);
    RenderTexture destination(360, 640);
    auto material = BlurMaterial();
    for (auto _ : state) {
        LevelBlur(pool, source, destination, *material);
        benchmark::DoNotOptimize(destination.Pixels().data());
    }
}
BENCHMARK(BM_LevelBlur360x640)->Unit(benchmark::kMicrosecond);

struct LevelBlurEffect : engine::ImageEffect {
    std::shared_ptr<Material> material = BlurMaterial();
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        LevelBlur(World().Services().GetOrCreate<RenderTexturePool>(), source, destination,
                  *material);
    }
};

// A whole frame of a world whose main camera blurs, at the given screen size
// (the headless default and the phone's).
void BM_FrameWithLevelBlur(benchmark::State& state) {
    engine::Engine world(
        {.screen = {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}});
    world.Logs().SetConsoleLevel(spdlog::level::off);
    auto& camera = world.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<engine::Camera>();
    camera.AddComponent<LevelBlurEffect>();
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
}
BENCHMARK(BM_FrameWithLevelBlur)->Args({90, 160})->Args({360, 640})->Unit(benchmark::kMicrosecond);

}  // namespace

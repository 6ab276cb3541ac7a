#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ServiceRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/FastBlurShader.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderLibrary.h"
#include "game/level/Blur.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using engine::RenderTexture;

// The level's blur with its defaults (radius 3, two iterations, half size),
// on an object of the world that gives it its temporaries.
game::Blur& AddLevelBlur(engine::SceneObject& object) {
    auto& blur = object.AddComponent<game::Blur>();
    blur.blurShader = object.World().Services().GetOrCreate<engine::ShaderLibrary>().Find(
        engine::kFastBlurShader);
    blur.blurMaterial = std::make_shared<engine::Material>(blur.blurShader);
    return blur;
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
    engine::Engine world({.rendering = false});
    world.Logs().SetConsoleLevel(spdlog::level::off);
    game::Blur& blur = AddLevelBlur(world.CreateObject("Blur"));
    RenderTexture source = Checkerboard(360, 640);
    RenderTexture destination(360, 640);
    for (auto _ : state) {
        blur.OnRenderImage(source, destination);
        benchmark::DoNotOptimize(destination.Pixels().data());
    }
}
BENCHMARK(BM_LevelBlur360x640)->Unit(benchmark::kMicrosecond);

// A whole frame of a world whose main camera blurs, at the given screen size
// (the headless default and the phone's).
void BM_FrameWithLevelBlur(benchmark::State& state) {
    engine::Engine world(
        {.screen = {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}});
    world.Logs().SetConsoleLevel(spdlog::level::off);
    auto& camera = world.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<engine::Camera>();
    AddLevelBlur(camera);
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
}
BENCHMARK(BM_FrameWithLevelBlur)->Args({90, 160})->Args({360, 640})->Unit(benchmark::kMicrosecond);

}  // namespace

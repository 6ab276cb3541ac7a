/*
 * Runs image effects on a camera and checks the frame that comes out. The small effects here
 * either change pixels, go through a pooled temporary image or throw, and they sit as components
 * on the camera's object. World steps drive the rendering. Invert and Smooth leave their names in
 * a Journal kept among the world's services, so a test reads the order of the calls from it, the
 * pixels from the camera's output and forgotten temporaries from the pool's live count.
 */
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/ShaderLibrary.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Camera;
using engine::Color;
using engine::Graphics;
using engine::ImageEffect;
using engine::Material;
using engine::RenderTexture;
using engine::RenderTexturePool;
using engine::SceneObject;
using engine::Shader;
using nlohmann::json;
using ::testing::ElementsAre;

using testing_support::Journal;
using testing_support::Note;

// Each colour channel c becomes 1 - c and alpha stays, so a red of 0.8 comes out as 0.2. The loops
// run over the source's size, so the destination has to be at least as large.
struct Invert : ImageEffect {
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        Note(*this, "Invert");
        for (int y = 0; y < source.Height(); ++y) {
            for (int x = 0; x < source.Width(); ++x) {
                Color c = source.GetPixel(x, y);
                destination.SetPixel(x, y, {1 - c.r, 1 - c.g, 1 - c.b, c.a});
            }
        }
    }
};

// Works at half size through temporaries, the way full-screen blurs do.
struct Smooth : ImageEffect {
    std::shared_ptr<Shader> shader;
    std::shared_ptr<Material> material;
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        Note(*this, "Smooth");
        // With no shader the method ends before it takes a temporary, so there is nothing to
        // release. The destination is left unwritten on this path.
        if (!shader) return;
        auto& pool = World().Services().GetOrCreate<RenderTexturePool>();
        // A 32 by 16 source gives a 16 by 8 image. Going down to it and back up is what mixes
        // neighbouring pixels; the shader itself only copies.
        RenderTexture& half =
            pool.GetTemporary(source.Width() / 2, source.Height() / 2, source.Format());
        Graphics::Blit(source, half, material.get(), 0);
        Graphics::Blit(half, destination);
        // The pool counts the image as live until this call, and the tests expect a count of 0
        // after a frame. The reference must not be used afterwards.
        pool.ReleaseTemporary(half);
    }
};

// Throws before it touches a pixel and writes no note, so the journal shows only the effects
// around it.
struct Boom : ImageEffect {
    void OnRenderImage(RenderTexture&, RenderTexture&) override {
        throw std::runtime_error("no pixels");
    }
};

struct ImageEffectTest : ::testing::Test {
    // Has to stay the first member: the ones below are initialised in the order of declaration and
    // take references out of this world.
    testing_support::TestWorld t;
    Journal& journal = t.world.Services().GetOrCreate<Journal>();
    // The only pass is a plain copy that ignores its material. Pixel changes seen after Smooth
    // therefore come from the resizing.
    std::shared_ptr<Shader> copyShader =
        t.world.Services().GetOrCreate<engine::ShaderLibrary>().Add(
            Shader("Test/Copy", {[](const RenderTexture& source, RenderTexture& destination,
                                    const Material&) { Graphics::Blit(source, destination); }}));
    SceneObject& cameraObject = t.world.CreateObject("Main Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();

    void SetUp() override {
        // Set before the first step, because the output is expected to take this size.
        t.world.Screen() = {32, 16};
        cameraObject.tag = "MainCamera";
        camera.backgroundColor = {0.8f, 0.6f, 0.4f, 1};
        // Scene files can name the component and these two fields only after this registration, so
        // it has to come before a scene that uses them is loaded.
        t.world.Registry()
            .Register<Smooth>("Smooth")
            .Field("shader", &Smooth::shader)
            .Field("material", &Smooth::material);
    }
    // Both members are needed for drawing: OnRenderImage returns early without the shader, and the
    // material is what it hands to the first Blit.
    Smooth& AddSmooth() {
        auto& smooth = cameraObject.AddComponent<Smooth>();
        smooth.shader = copyShader;
        smooth.material = std::make_shared<Material>(copyShader);
        return smooth;
    }
    int LiveTemporaries() {
        return t.world.Services().GetOrCreate<RenderTexturePool>().LiveCount();
    }
};

TEST_F(ImageEffectTest, EnabledEffectsRunInOrderEveryFrameAndGiveBackTheirImages) {
    cameraObject.AddComponent<Invert>();
    // Stands between the two others, so the frame has to pass over a disabled effect in the middle
    // of the chain.
    cameraObject.AddComponent<Boom>().enabled = false;
    AddSmooth();
    for (int i = 0; i < 3; ++i) t.world.Step(0.016f);
    EXPECT_THAT(journal, ElementsAre("Invert", "Smooth", "Invert", "Smooth", "Invert", "Smooth"));
    EXPECT_EQ(camera.RenderedFrames(), 3u);
    EXPECT_EQ(LiveTemporaries(), 0);
    EXPECT_EQ(camera.Output().Width(), 32);
    EXPECT_EQ(camera.Output().Height(), 16);
}

TEST_F(ImageEffectTest, TheFrameIsDrawnFromTheBackgroundAndChangedByEachEffect) {
    cameraObject.AddComponent<Invert>();
    t.world.Step(0.016f);
    // Held by reference across the second step below, so the later checks read the newer frame
    // through the same object.
    const RenderTexture& out = camera.Output();
    // Two shades of the background, so that a blur has edges to soften.
    EXPECT_FLOAT_EQ(out.GetPixel(0, 0).r, 1 - 0.8f);
    // Red is 0.8 in the cell at (0, 0) and 0.4 in its neighbour at (8, 0), which invert to 0.2 and
    // 0.6. The cell at (8, 8) is back at the first shade.
    EXPECT_FLOAT_EQ(out.GetPixel(8, 0).r, 1 - 0.4f);
    EXPECT_FLOAT_EQ(out.GetPixel(8, 8).r, 1 - 0.8f);

    AddSmooth();
    t.world.Step(0.016f);
    // Inside a cell nothing moves; across an edge the shades mix.
    EXPECT_FLOAT_EQ(out.GetPixel(2, 2).r, 1 - 0.8f);
    // The inverted shades are 0.2 and 0.6, so a mixed pixel has to lie between 0.21 and 0.59. The
    // margin of 0.01 keeps an unmixed pixel from passing.
    EXPECT_GT(out.GetPixel(8, 2).r, 1 - 0.8f + 0.01f);
    EXPECT_LT(out.GetPixel(8, 2).r, 1 - 0.4f - 0.01f);
}

TEST_F(ImageEffectTest, WithoutEffectsNoPixelIsTouched) {
    cameraObject.AddComponent<Invert>().enabled = false;
    t.world.Step(0.016f);
    EXPECT_TRUE(journal.empty());
    // With no enabled effect the output never gets a size, yet the frame is still counted.
    EXPECT_EQ(camera.Output().Width(), 0);
    EXPECT_EQ(camera.RenderedFrames(), 1u);
    EXPECT_EQ(LiveTemporaries(), 0);
}

TEST(ImageEffectOptions, HeadlessWorldsRenderSmallAndRenderingCanBeOff) {
    EXPECT_EQ(engine::Engine().Screen().width, 90);
    EXPECT_EQ(engine::Engine().Screen().height, 160);

    // With rendering off even the frame count stays 0, unlike a frame that merely has no enabled
    // effect, which counts as 1.
    engine::Engine world({.screen = {360, 640}, .rendering = false});
    world.Logs().SetConsoleLevel(spdlog::level::off);
    auto& cameraObject = world.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    auto& camera = cameraObject.AddComponent<Camera>();
    cameraObject.AddComponent<Invert>();
    world.Step(0.016f);
    EXPECT_TRUE(world.Services().GetOrCreate<Journal>().empty());
    EXPECT_EQ(camera.Output().Width(), 0);
    EXPECT_EQ(camera.RenderedFrames(), 0u);
    EXPECT_EQ(world.Services().GetOrCreate<RenderTexturePool>().LiveCount(), 0);
}

TEST_F(ImageEffectTest, AFailingEffectIsLoggedAndTheNextStillRuns) {
    cameraObject.AddComponent<Boom>();
    cameraObject.AddComponent<Invert>();
    t.world.Step(0.016f);
    // The line names the component type, the object and the exception's own text. The exception
    // ends only Boom's turn, so Invert still leaves its note.
    EXPECT_TRUE(t.log->Contains("Boom on \"Main Camera\" threw in OnRenderImage: no pixels"));
    EXPECT_THAT(journal, ElementsAre("Invert"));
    EXPECT_EQ(LiveTemporaries(), 0);
}

TEST_F(ImageEffectTest, ABlitCanGoStraightToTheCameraOutput) {
    RenderTexture tiny(1, 1);
    tiny.Fill({0.25f, 0, 0, 1});
    // No step has run yet, so this call itself has to give the output the screen's size. The
    // single pixel is stretched over all of it, down to the last one at (31, 15).
    Graphics::Blit(tiny, camera);
    ASSERT_EQ(camera.Output().Width(), 32);
    EXPECT_FLOAT_EQ(camera.Output().GetPixel(31, 15).r, 0.25f);
}

TEST_F(ImageEffectTest, TheMainCameraIsTheFirstEnabledOneOnAnActiveTaggedObject) {
    camera.enabled = false;
    auto& second = cameraObject.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(t.world), &second);
    // Rules out both cameras on the object at once. The one created next is enabled and active but
    // has no tag, so no main camera is left.
    cameraObject.SetActive(false);
    t.world.CreateObject("Untagged").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(t.world), nullptr);
}

TEST_F(ImageEffectTest, ShadersAndMaterialsAreNamedInSceneFiles) {
    json components = {
        {{"type", "Smooth"}, {"shader", "Test/Copy"}, {"material", {{"shader", "Test/Copy"}}}},
        {{"type", "Smooth"},
         {"shader", "Test/Missing"},
         {"material", {{"shader", "Test/Missing"}}}}};
    t.world.Scenes().AddScene(
        {"level", {}, json{{"objects", {{{"name", "Cam"}, {"components", components}}}}}});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);
    auto effects = t.world.Objects().Find("Cam")->GetComponents<Smooth>();
    ASSERT_EQ(effects.size(), 2u);
    // Compares pointers: the scene's field shares the library's shader and does not hold an equal
    // copy.
    EXPECT_EQ(effects[0]->shader, copyShader);
    ASSERT_NE(effects[0]->material, nullptr);
    EXPECT_EQ(effects[0]->material->shader, copyShader);
    // An unknown shader name does not drop the component. Both of its fields stay null and each
    // one logs its own line.
    EXPECT_EQ(effects[1]->shader, nullptr);
    EXPECT_EQ(effects[1]->material, nullptr);
    EXPECT_TRUE(t.log->Contains("Smooth.shader: no shader named \"Test/Missing\""));
    EXPECT_TRUE(t.log->Contains("Smooth.material: no shader named \"Test/Missing\""));
}

}  // namespace

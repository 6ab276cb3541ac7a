/*
 * Runs the camera blur on small images and checks which shader passes it draws, at what sizes and
 * with what spread. A camera with the blur is loaded from scene data, and a recording shader notes
 * every draw while passing the image on. The table tests change the blur's fields, step a frame
 * and compare the notes with worked-out values. Tests also count the temporary textures still
 * borrowed from the pool, which must return to zero even when a pass fails. The last test uses the
 * engine's own shader and judges the pixels instead.
 */
#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "game/level/Blur.h"

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/ShaderLibrary.h"
#include "game/GameComponents.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Camera;
using engine::Color;
using engine::Material;
using engine::RenderTexture;
using engine::Shader;
using nlohmann::json;

// One draw through a shader pass, as the pass saw it.
struct Draw {
    int pass;
    // The first two components of the "_Param" vector, read while the pass runs.
    float paramX, paramY;
    int sourceWidth, sourceHeight;
    int width, height;
    // Compares the floats exactly. That works because the expected spreads, such as 1.5 and 0.5,
    // have exact binary values.
    bool operator==(const Draw&) const = default;
};

// GoogleTest finds this overload through Draw's namespace and uses it to print readable draws when
// a comparison fails.
std::ostream& operator<<(std::ostream& out, const Draw& d) {
    return out << "pass " << d.pass << " (" << d.paramX << ", " << d.paramY << ") " << d.sourceWidth
               << "x" << d.sourceHeight << " -> " << d.width << "x" << d.height;
}

// A shader whose passes copy and note what they were asked to draw.
Shader RecordingShader(const std::shared_ptr<std::vector<Draw>>& draws, int passes = 3) {
    std::vector<Shader::Pass> list;
    for (int pass = 0; pass < passes; ++pass) {
        // The pass shares ownership of the list, so it can still write after the function has
        // returned. Its number is captured by value, as the loop variable changes.
        list.push_back([draws, pass](const RenderTexture& source, RenderTexture& destination,
                                     const Material& material) {
            // Must be read during the draw, since the blur changes this parameter between
            // iterations.
            const engine::Vector4 param = material.GetVector("_Param");
            draws->push_back({pass, param.x, param.y, source.Width(), source.Height(),
                              destination.Width(), destination.Height()});
            engine::Graphics::Blit(source, destination);
        });
    }
    return Shader("Test/Record", std::move(list));
}

// A main camera whose blur comes from a scene file, as a level has it.
struct BlurWorld {
    testing_support::TestWorld t;
    std::shared_ptr<std::vector<Draw>> draws = std::make_shared<std::vector<Draw>>();

    // Component types and the shader have to be registered before a scene is loaded, because the
    // scene data refers to both by name. The screen size becomes the size of the camera's image.
    BlurWorld() {
        game::RegisterGameComponents(t.world);
        t.world.Services().GetOrCreate<engine::ShaderLibrary>().Add(RecordingShader(draws));
        t.world.Screen() = {16, 16};
    }

    // Takes the blur's fields by value, so it can add the type without touching the caller's data.
    // The returned component belongs to the loaded scene.
    game::Blur& LoadCamera(json blur) {
        blur["type"] = "Blur";
        json camera = {{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"components", {{{"type", "Camera"}}, blur}}};
        t.world.Scenes().AddScene({"level", {}, json{{"objects", {camera}}}});
        t.world.Scenes().LoadScene(0);
        t.world.Step(0);
        // Forgets what the loading frame drew, so a test sees only the frames it steps itself.
        draws->clear();
        return *t.world.Objects().Find("Main Camera")->GetComponent<game::Blur>();
    }
    game::Blur& LoadRecordingCamera() {
        return LoadCamera(
            {{"blurShader", "Test/Record"}, {"blurMaterial", {{"shader", "Test/Record"}}}});
    }
    const Camera& MainCamera() { return *Camera::Main(t.world); }
    int LiveTemporaries() {
        return t.world.Services().GetOrCreate<engine::RenderTexturePool>().LiveCount();
    }
};

// The world is kept apart from the fixture class so that table tests can build a new BlurWorld for
// each case.
struct BlurTest : BlurWorld, ::testing::Test {};

TEST_F(BlurTest, SceneFieldsHaveTheirDefaultsAndNameTheShader) {
    game::Blur& blur = LoadRecordingCamera();
    ASSERT_NE(blur.blurShader, nullptr);
    EXPECT_EQ(blur.blurShader->Name(), "Test/Record");
    ASSERT_NE(blur.blurMaterial, nullptr);
    EXPECT_EQ(blur.blurMaterial->shader, blur.blurShader);
    EXPECT_FLOAT_EQ(blur.radius, 3);
    EXPECT_EQ(blur.qualityIterations, 2);
    EXPECT_EQ(blur.filter, 1);
}

// Pass 0 shrinks the image, then each iteration draws pass 1 and pass 2 at the small size. The
// side is shifted right by the filter and the radius divided by the same power of two: radius 3
// with filter 1 gives 16 >> 1 = 8 and 3 / 2 = 1.5. The second iteration adds 1, giving 2.5. Radius
// 4 with filter 2 gives size 4 and spread 1.
TEST(BlurPassesTest, DownsamplesThenBlursEachIterationWithAWiderSpread) {
    struct Case {
        std::string name;
        float radius;
        int iterations, filter;
        std::vector<Draw> draws;
    };
    const Case cases[] = {
        {"defaults",
         3,
         2,
         1,
         {{0, 1.5f, -1.5f, 16, 16, 8, 8},
          {1, 1.5f, -1.5f, 8, 8, 8, 8},
          {2, 1.5f, -1.5f, 8, 8, 8, 8},
          {1, 2.5f, -2.5f, 8, 8, 8, 8},
          {2, 2.5f, -2.5f, 8, 8, 8, 8}}},
        {"quarter size",
         4,
         1,
         2,
         {{0, 1, -1, 16, 16, 4, 4}, {1, 1, -1, 4, 4, 4, 4}, {2, 1, -1, 4, 4, 4, 4}}},
        {"no iterations: the downsample and the copy", 3, 0, 1, {{0, 1.5f, -1.5f, 16, 16, 8, 8}}},
        {"negative iterations count as none", 3, -4, 1, {{0, 1.5f, -1.5f, 16, 16, 8, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlurWorld fixture;
        game::Blur& blur = fixture.LoadRecordingCamera();
        blur.radius = c.radius;
        blur.qualityIterations = c.iterations;
        blur.filter = c.filter;
        fixture.t.world.Step(0.016f);
        EXPECT_EQ(*fixture.draws, c.draws);
        // The output is back at full size although the blur worked on a smaller image.
        EXPECT_EQ(fixture.MainCamera().Output().Width(), 16);
        EXPECT_EQ(fixture.MainCamera().Output().Height(), 16);
        EXPECT_EQ(fixture.LiveTemporaries(), 0);
    }
}

// A shift past the smaller side, or past the bit width, would leave no pixels.
TEST(BlurPassesTest, FilterIsHeldToWhatLeavesAPixelAndABadOneIsToldOnce) {
    struct Case {
        int filter;
        int usedWidth, usedHeight;
        float spread;
        bool warned;
    };
    // For a 16x8 image the largest usable filter is 3, as 8 >> 3 = 1 while 8 >> 4 = 0. Larger
    // values are treated as 3, giving 2x1 pixels and a spread of 4 / 8 = 0.5; -1 is treated as 0,
    // giving full size and spread 4.
    const Case cases[] = {
        {0, 16, 8, 4, false},  {-1, 16, 8, 4, true},   {3, 2, 1, 0.5f, false},
        {4, 2, 1, 0.5f, true}, {31, 2, 1, 0.5f, true}, {40, 2, 1, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("filter " + std::to_string(c.filter));
        BlurWorld fixture;
        fixture.t.world.Screen() = {16, 8};
        game::Blur& blur = fixture.LoadRecordingCamera();
        blur.radius = 4;
        blur.qualityIterations = 0;
        blur.filter = c.filter;
        // With no iterations a frame makes one draw, so three frames give three draws, yet a bad
        // filter is reported once.
        for (int frame = 0; frame < 3; ++frame) fixture.t.world.Step(0.016f);
        ASSERT_EQ(fixture.draws->size(), 3u);
        EXPECT_EQ(fixture.draws->front(),
                  (Draw{0, c.spread, -c.spread, 16, 8, c.usedWidth, c.usedHeight}));
        EXPECT_EQ(fixture.t.log->Count("Blur on \"Main Camera\": filter " +
                                       std::to_string(c.filter) + " does not fit a 16x8 image"),
                  c.warned ? 1 : 0);
        EXPECT_EQ(fixture.LiveTemporaries(), 0);
    }
}

TEST_F(BlurTest, WithoutAShaderTheDestinationIsLeftAlone) {
    game::Blur& blur = LoadCamera({{"blurMaterial", {{"shader", "Test/Record"}}}});
    RenderTexture source(16, 16);
    source.Fill(Color::White());
    RenderTexture destination(16, 16);
    // Differs from the white source, so even a plain copy into the destination would be noticed.
    destination.Fill({0.25f, 0.5f, 0.75f, 1});
    blur.OnRenderImage(source, destination);
    EXPECT_TRUE(draws->empty());
    EXPECT_FLOAT_EQ(destination.GetPixel(5, 5).r, 0.25f);
    EXPECT_FLOAT_EQ(destination.GetPixel(5, 5).b, 0.75f);
    EXPECT_EQ(LiveTemporaries(), 0);
}

TEST_F(BlurTest, WithoutAMaterialTheShaderStillGetsItsParameters) {
    game::Blur& blur = LoadCamera({{"blurShader", "Test/Record"}});
    blur.qualityIterations = 1;
    t.world.Step(0.016f);
    // One downsample and the two passes of the single iteration.
    ASSERT_EQ(draws->size(), 3u);
    EXPECT_FLOAT_EQ(draws->back().paramX, 1.5f);
}

// The shader has pass 0 alone, so the downsample succeeds and the first blur pass fails with
// temporaries already borrowed. Three frames would make a leak add up.
TEST_F(BlurTest, APassThatFailsStillGivesEveryTemporaryBack) {
    t.world.Services().GetOrCreate<engine::ShaderLibrary>().Add(
        Shader("Test/DownsampleOnly", {RecordingShader(draws).GetPass(0)}));
    LoadCamera({{"blurShader", "Test/DownsampleOnly"},
                {"blurMaterial", {{"shader", "Test/DownsampleOnly"}}}});
    for (int frame = 0; frame < 3; ++frame) t.world.Step(0.016f);
    EXPECT_TRUE(t.log->Contains("Blur on \"Main Camera\" threw in OnRenderImage"));
    EXPECT_EQ(LiveTemporaries(), 0);
}

// The camera draws 8-pixel cells of white and half grey; the real blur has to
// soften the edges between them and leave the image balanced.
TEST_F(BlurTest, TheEnginesBlurSoftensACheckerboard) {
    LoadCamera(
        {{"blurShader", "Hidden/FastBlur"}, {"blurMaterial", {{"shader", "Hidden/FastBlur"}}}});
    t.world.Objects().Find("Main Camera")->GetComponent<Camera>()->backgroundColor = Color::White();
    t.world.Step(0.016f);
    const RenderTexture& out = MainCamera().Output();
    // Stops here if the size is wrong, because the pixel positions below assume 16 columns with
    // the edge between 7 and 8.
    ASSERT_EQ(out.Width(), 16);
    auto red = [&](int x, int y) { return out.GetPixel(x, y).r; };
    // Far from the edges each cell keeps its side of the middle grey.
    EXPECT_GT(red(0, 0), 0.85f);
    EXPECT_LT(red(15, 0), 0.65f);
    // Across an edge, 1 against 0.5 before, the two shades nearly meet.
    EXPECT_LT(red(7, 2) - red(8, 2), 0.1f);
    EXPECT_GT(red(7, 2) - red(8, 2), 0);
    // Mirroring swaps the cells, so mirrored pixels add up to both shades.
    for (int x : {0, 3, 6, 7}) EXPECT_NEAR(red(x, 4) + red(15 - x, 4), 1.5f, 1e-4f) << x;
    EXPECT_EQ(LiveTemporaries(), 0);
}

}  // namespace

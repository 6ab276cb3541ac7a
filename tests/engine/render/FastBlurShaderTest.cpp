/*
 * Checks the three passes of the fast blur shader by drawing small images through a material and
 * reading the pixels back. One test compares each pass with a slow reference that samples the
 * source pixel by pixel. The others check what must follow from the weights: a flat image stays as
 * it is, a blur works along one axis, and light spreads by a known amount. The last feeds in
 * spacings that are not finite or far too large. The fixture's run methods set the spacing, choose
 * the size of the result and draw.
 */
#include "engine/ServiceRegistry.h"
#include "engine/render/FastBlurShader.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderLibrary.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using engine::Color;
using engine::FilterMode;
using engine::Graphics;
using engine::Material;
using engine::RenderTexture;

// The values are the pass numbers handed to the blit, so they must match the order of the passes
// in the shader.
enum Pass { kDownsample = 0, kVertical = 1, kHorizontal = 2 };

const char* PassName(int pass) {
    return pass == kDownsample ? "downsample" : pass == kVertical ? "vertical" : "horizontal";
}

// Builds an opaque grey image from a function of the pixel. With red, green and blue equal, the
// tests can read red alone.
RenderTexture Image(int width, int height, const std::function<float(int x, int y)>& grey,
                    FilterMode mode = FilterMode::Bilinear) {
    RenderTexture image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float g = grey(x, y);
            image.SetPixel(x, y, {g, g, g, 1});
        }
    }
    image.filterMode = mode;
    return image;
}

// The world stands before the material, which takes its shader from that world's library. A
// material without a shader fails the first test.
struct FastBlurShaderTest : ::testing::Test {
    testing_support::TestWorld t;
    Material material{
        t.world.Services().GetOrCreate<engine::ShaderLibrary>().Find(engine::kFastBlurShader)};

    RenderTexture Run(int pass, float spacing, const RenderTexture& source, int width, int height) {
        // The passes read their tap distance from x, in source pixels. It stays set on the
        // material, so it is written again before every draw.
        material.SetVector("_Param", {spacing, -spacing, 0, 0});
        RenderTexture destination(width, height);
        Graphics::Blit(source, destination, &material, pass);
        return destination;
    }
    RenderTexture Run(int pass, float spacing, const RenderTexture& source) {
        // The downsample halves both sides, rounding down, so 12 by 10 becomes 6 by 5. The blurs
        // keep the size.
        return pass == kDownsample
                   ? Run(pass, spacing, source, source.Width() / 2, source.Height() / 2)
                   : Run(pass, spacing, source, source.Width(), source.Height());
    }
};

TEST_F(FastBlurShaderTest, EveryWorldHasItByNameWithItsThreePasses) {
    ASSERT_NE(material.shader, nullptr);
    EXPECT_EQ(material.shader->Name(), "Hidden/FastBlur");
    EXPECT_EQ(material.shader->PassCount(), 3);
}

// The passes' promise, written pixel by pixel through checked samples: pass 0
// averages four taps at (+-x, +-x) source pixels, passes 1 and 2 weigh three
// taps x apart by 1 2 1 along their axis. It visits the pixels from the
// top right, against the passes' own order.
Color Expected(int pass, float spacing, const RenderTexture& source,
               const RenderTexture& destination, int x, int y) {
    // The destination serves for its size and pixel positions alone. Its colours are not read, so
    // the result cannot agree with itself by accident.
    const engine::Vector2 uv = destination.UvOf(x, y);
    // Turns source pixels into the 0 to 1 range of texture coordinates: a spacing of 1.5 on a
    // source 11 wide is about 0.136.
    const float du = spacing / static_cast<float>(source.Width());
    const float dv = spacing / static_cast<float>(source.Height());
    auto at = [&](float u, float v) { return source.Sample(uv.x + u, uv.y + v); };
    if (pass == kDownsample) return (at(-du, -dv) + at(du, -dv) + at(-du, dv) + at(du, dv)) * 0.25f;
    const float weights[] = {1, 2, 1};
    Color sum = Color::Clear();
    for (int k = -1; k <= 1; ++k) {
        // Dividing by the sum of the weights gives 1/4, 1/2 and 1/4, so brightness is kept.
        const float w = weights[k + 1] / 4;
        sum = sum + (pass == kVertical ? at(0, k * dv) : at(k * du, 0)) * w;
    }
    return sum;
}

TEST_F(FastBlurShaderTest, EachPassDrawsWhatItsTapsReadWhateverThePixelOrder) {
    struct Case {
        int pass;
        float spacing;
        FilterMode mode;
        // The size of the result, not of the source, which is 11 by 9 in every case.
        int width, height;
    };
    // Halves such as 1.5 fall between pixels and test the blending of neighbours, while the point
    // cases must pick a single pixel. Sizes other than the source's show that the taps are spaced
    // by the source's pixels, not the result's.
    const Case cases[] = {
        {kDownsample, 1.5f, FilterMode::Bilinear, 5, 4},
        {kDownsample, 0, FilterMode::Bilinear, 5, 4},
        {kDownsample, 0.45f, FilterMode::Point, 5, 4},
        {kVertical, 1.5f, FilterMode::Bilinear, 11, 9},
        {kVertical, 2.5f, FilterMode::Bilinear, 11, 9},
        {kVertical, 0.7f, FilterMode::Point, 11, 9},
        {kVertical, 1.5f, FilterMode::Bilinear, 7, 13},  // into another size
        {kHorizontal, 1.5f, FilterMode::Bilinear, 11, 9},
        {kHorizontal, 2.5f, FilterMode::Bilinear, 11, 9},
        {kHorizontal, 0.7f, FilterMode::Point, 11, 9},
        {kHorizontal, 3.25f, FilterMode::Bilinear, 22, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << PassName(c.pass) << " x=" << c.spacing
                                        << (c.mode == FilterMode::Point ? " point " : " bilinear ")
                                        << c.width << "x" << c.height);
        // A pattern with no smooth run, so a tap that is one pixel off reads another value: along
        // the bottom row it starts 0, 7/12, 1/12, 8/12.
        const RenderTexture source = Image(
            11, 9, [](int x, int y) { return static_cast<float>((x * 7 + y * 5) % 13) / 12; },
            c.mode);
        const RenderTexture drawn = Run(c.pass, c.spacing, source, c.width, c.height);
        // Walks against the drawing order, so a pass that leans on the pixel it drew before would
        // differ from the reference.
        for (int y = c.height - 1; y >= 0; --y) {
            for (int x = c.width - 1; x >= 0; --x) {
                const Color expected = Expected(c.pass, c.spacing, source, drawn, x, y);
                ASSERT_NEAR(drawn.GetPixel(x, y).r, expected.r, 1e-5f) << x << ", " << y;
                // The source is opaque, so the weights must add up to 1 for the alpha as well.
                ASSERT_NEAR(drawn.GetPixel(x, y).a, 1, 1e-5f) << x << ", " << y;
            }
        }
    }
}

TEST_F(FastBlurShaderTest, AFlatImageStaysFlat) {
    // Each channel has its own value, so a swapped or skipped one shows, alpha included.
    const Color flat{0.3f, 0.6f, 0.9f, 0.5f};
    RenderTexture source(12, 10);
    source.Fill(flat);
    for (int pass : {kDownsample, kVertical, kHorizontal}) {
        // A spacing of 40 reaches far outside the 12 by 10 source, so taps beyond the border must
        // read the image's edge and not black.
        for (float spacing : {0.0f, 1.5f, 2.5f, 40.0f}) {
            SCOPED_TRACE(testing::Message() << PassName(pass) << " x=" << spacing);
            const RenderTexture drawn = Run(pass, spacing, source);
            for (const Color& c : drawn.Pixels()) {
                ASSERT_NEAR(c.r, flat.r, 1e-6f);
                ASSERT_NEAR(c.g, flat.g, 1e-6f);
                ASSERT_NEAR(c.b, flat.b, 1e-6f);
                ASSERT_NEAR(c.a, flat.a, 1e-6f);
            }
        }
    }
}

TEST_F(FastBlurShaderTest, EachBlurSoftensEdgesAlongItsOwnAxisOnly) {
    // Black below or left of the edge, white beyond it.
    const RenderTexture across = Image(16, 16, [](int x, int) { return x < 8 ? 0.0f : 1.0f; });
    // The same edge turned by a quarter, so each blur can be run both across an edge and along it.
    const RenderTexture along = Image(16, 16, [](int, int y) { return y < 8 ? 0.0f : 1.0f; });
    struct Case {
        int pass;
        const RenderTexture* edge;
        bool softened;
    };
    const Case cases[] = {
        {kHorizontal, &across, true},
        {kHorizontal, &along, false},
        {kVertical, &along, true},
        {kVertical, &across, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << PassName(c.pass) << " over a "
                     << (c.edge == &across ? "vertical" : "horizontal") << " edge");
        // With a spacing of 1.5, pixel 7 takes a quarter of its light from the white at 8.5 and
        // becomes 0.25. Pixel 6 reaches 7.5, halfway between black and white, and becomes 0.125.
        // Pixel 8 loses a quarter and becomes 0.75.
        const RenderTexture drawn = Run(c.pass, 1.5f, *c.edge);
        // Each line across the edge is checked, since the image does not change along it.
        for (int i = 0; i < 16; ++i) {
            // Step across the edge whichever way it runs.
            auto at = [&](int k) {
                return c.edge == &across ? drawn.GetPixel(k, i).r : drawn.GetPixel(i, k).r;
            };
            if (c.softened) {
                EXPECT_GT(at(7), 0.01f);
                EXPECT_LT(at(8), 0.99f);
                EXPECT_LT(at(6), at(7));
                EXPECT_FLOAT_EQ(at(0), 0);  // far from the edge nothing moves
                EXPECT_FLOAT_EQ(at(15), 1);
            } else {
                // A blur running along the edge averages equal pixels, so the step stays sharp.
                EXPECT_FLOAT_EQ(at(7), 0);
                EXPECT_FLOAT_EQ(at(8), 1);
            }
        }
    }
}

// One white pixel on black, blurred: where the light went, and how far.
struct Spread {
    // The sum of the light, its average x, and its mean squared distance from that average.
    float total = 0, mean = 0, variance = 0;
};

// Needs three loops because each step uses the one before: the mean divides by the total, and the
// variance measures from the mean. The row must hold some light, or the division is by zero.
Spread SpreadOf(const RenderTexture& row) {
    Spread s;
    for (int x = 0; x < row.Width(); ++x) s.total += row.GetPixel(x, 0).r;
    for (int x = 0; x < row.Width(); ++x) s.mean += row.GetPixel(x, 0).r * x / s.total;
    for (int x = 0; x < row.Width(); ++x) {
        const float d = static_cast<float>(x) - s.mean;
        s.variance += row.GetPixel(x, 0).r * d * d / s.total;
    }
    return s;
}

TEST_F(FastBlurShaderTest, TheSpacingInParamSetsHowFarTheLightSpreads) {
    // A single lit pixel in the middle of 41 leaves 20 on each side, so no tap in these cases
    // carries light over the border.
    const RenderTexture dot = Image(41, 1, [](int x, int) { return x == 20 ? 1.0f : 0.0f; });
    struct Case {
        float spacing;
        float variance;  // taps on whole pixels spread as half the spacing squared
    };
    // With a spacing of 2 a quarter of the light lands at 18, half stays at 20 and a quarter lands
    // at 22, so the variance is 4/4 + 4/4 = 2. A negative spacing swaps the outer taps and changes
    // nothing.
    const Case cases[] = {{0, 0}, {1, 0.5f}, {2, 2}, {3, 4.5f}, {-2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.spacing);
        const Spread s = SpreadOf(Run(kHorizontal, c.spacing, dot));
        EXPECT_NEAR(s.total, 1, 1e-5f);
        // The outer weights are equal, so the light must stay centred on pixel 20.
        EXPECT_NEAR(s.mean, 20, 1e-4f);
        EXPECT_NEAR(s.variance, c.variance, 1e-4f);
    }
    // Between whole pixels the spread keeps growing with the spacing.
    float last = 0;
    // Here a tap shares its reading between two pixels, which widens the spread a little: 1.5
    // gives 1.25, not the 1.125 of the formula. So these cases check growth instead of exact
    // values.
    for (float spacing : {0.5f, 1.5f, 2.5f, 3.5f}) {
        const float variance = SpreadOf(Run(kHorizontal, spacing, dot)).variance;
        EXPECT_GT(variance, last) << "x=" << spacing;
        last = variance;
    }
}

TEST_F(FastBlurShaderTest, AWildSpacingNeitherCrashesNorLeavesTheImage) {
    const RenderTexture source =
        Image(8, 6, [](int x, int y) { return static_cast<float>((x + y) % 3) / 2; });
    // At spacing 0 the three taps read the same pixel, so this is the source unchanged, and it is
    // what the spacings that are not finite must give too.
    const RenderTexture still = Run(kHorizontal, 0, source);
    for (float spacing :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(testing::Message() << "x=" << spacing);
        const RenderTexture drawn = Run(kHorizontal, spacing, source);
        // The blur keeps the size, so there are 8 * 6 = 48 pixels.
        for (int i = 0; i < 48; ++i)
            EXPECT_FLOAT_EQ(drawn.Pixels()[i].r, still.Pixels()[i].r) << "pixel " << i;
    }
    for (int pass : {kDownsample, kVertical, kHorizontal}) {
        // Every tap but the centre lands on an edge pixel.
        const RenderTexture drawn = Run(pass, 1e30f, source);
        // The source lies between 0 and 1 and the weights are positive and add up to 1, so a
        // result outside that range would mean a tap read something other than the image. A result
        // that is not a number would fail both checks.
        for (const Color& c : drawn.Pixels()) {
            EXPECT_GE(c.r, 0);
            EXPECT_LE(c.r, 1);
        }
    }
}

}  // namespace

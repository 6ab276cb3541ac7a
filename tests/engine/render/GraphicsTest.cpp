/*
 * Checks how Blit draws one image into another, with a material's passes and without a material. A
 * small two-pass shader is built here from per-pixel functions; its shift pass moves the ramp
 * sideways and its invert pass flips it, so the reds show which passes ran. The tests without a
 * material check the drawing against filtered reads of the source at the destination's pixel
 * centres.
 */
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using engine::Color;
using engine::FilterMode;
using engine::Graphics;
using engine::Material;
using engine::RenderTexture;
using engine::Shader;
using engine::Vector2;

// A pass written pixel by pixel through the checked accessors, as a slow shader would.
template <class Colour>
Shader::Pass EachPixel(Colour colour) {
    // The function is captured by value, so the pass stays usable after EachPixel has returned.
    return [colour](const RenderTexture& source, RenderTexture& destination,
                    const Material& material) {
        for (int y = 0; y < destination.Height(); ++y) {
            for (int x = 0; x < destination.Width(); ++x)
                destination.SetPixel(x, y, colour(source, destination.UvOf(x, y), material));
        }
    };
}

// Pass 0 reads "_Param".x pixels to the right; pass 1 inverts.
std::shared_ptr<Shader> ShiftInvert() {
    Shader::Pass shift =
        EachPixel([](const RenderTexture& source, Vector2 uv, const Material& material) {
            // Dividing by the width turns a count of pixels into a step in uv: in the 4-pixel
            // ramp, 1 becomes 0.25.
            return source.Sample(
                uv.x + material.GetVector("_Param").x / static_cast<float>(source.Width()), uv.y);
        });
    Shader::Pass invert = EachPixel([](const RenderTexture& source, Vector2 uv, const Material&) {
        Color c = source.Sample(uv);
        return Color{1 - c.r, 1 - c.g, 1 - c.b, c.a};
    });
    // A pass is called by its place in this vector.
    return std::make_shared<Shader>("Test/ShiftInvert", std::vector<Shader::Pass>{shift, invert});
}

// Reds 0, 1/3, 2/3, 1 from left to right.
RenderTexture Ramp() {
    RenderTexture ramp(4, 1);
    for (int x = 0; x < 4; ++x) ramp.SetPixel(x, 0, {x / 3.0f, 0, 0, 1});
    ramp.filterMode = FilterMode::Point;
    return ramp;
}

std::vector<float> Reds(const RenderTexture& texture) {
    std::vector<float> reds;
    for (int x = 0; x < texture.Width(); ++x) reds.push_back(texture.GetPixel(x, 0).r);
    return reds;
}

void ExpectReds(const RenderTexture& texture, std::vector<float> expected) {
    std::vector<float> reds = Reds(texture);
    // Stops this helper before the loop when the widths differ; the test that called it goes on.
    ASSERT_EQ(reds.size(), expected.size());
    for (std::size_t i = 0; i < reds.size(); ++i)
        EXPECT_NEAR(reds[i], expected[i], 1e-6f) << "pixel " << i;
}

struct GraphicsTest : ::testing::Test {
    Material material{ShiftInvert()};
    RenderTexture source = Ramp();
    RenderTexture destination{4, 1};
    void SetUp() override { material.SetVector("_Param", {1, 0, 0, 0}); }
};

TEST_F(GraphicsTest, EachPassDrawsEveryPixelFromItsUv) {
    Graphics::Blit(source, destination, &material, 0);
    // Shifted by one, the last pixel reads past the right border and gets the edge value 1 again.
    ExpectReds(destination, {1 / 3.0f, 2 / 3.0f, 1, 1});
    Graphics::Blit(source, destination, &material, 1);
    // The second drawing starts from the untouched source, not from the shifted picture.
    ExpectReds(destination, {1, 2 / 3.0f, 1 / 3.0f, 0});
}

TEST_F(GraphicsTest, WithoutAPassNumberEveryPassRunsInTurn) {
    Graphics::Blit(source, destination, &material);
    // The invert pass works on what the shift pass drew: 1/3, 2/3, 1, 1 turns into 2/3, 1/3, 0, 0.
    ExpectReds(destination, {2 / 3.0f, 1 / 3.0f, 0, 0});
}

TEST_F(GraphicsTest, WithoutAMaterialTheSourceIsCopiedThroughItsFilter) {
    RenderTexture half(2, 1);
    source.filterMode = FilterMode::Bilinear;
    Graphics::Blit(source, half);
    // Each pixel's centre falls on the border between two source pixels, u = 0.25 and 0.75, so
    // bilinear filtering takes means: (0 + 1/3) / 2 = 1/6 and (2/3 + 1) / 2 = 5/6.
    ExpectReds(half, {1 / 6.0f, 5 / 6.0f});
    source.filterMode = FilterMode::Point;
    Graphics::Blit(source, half);
    // On the same borders point filtering takes the pixel to the right: 0.25 * 4 = 1, and pixel 1
    // holds 1/3.
    ExpectReds(half, {1 / 3.0f, 1});
}

// Reads differ on both axes and in every channel, so that a swapped axis or
// channel shows.
RenderTexture Pattern(int width, int height, FilterMode mode) {
    RenderTexture pattern(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float seed = static_cast<float>((x * 7 + y * 13) % 11) / 10.0f;
            // Green grows with x alone and blue with y alone, while red mixes both.
            pattern.SetPixel(x, y, {seed, static_cast<float>(x) / 8, static_cast<float>(y) / 8, 1});
        }
    }
    pattern.filterMode = mode;
    return pattern;
}

TEST(Graphics, WithoutAMaterialEachPixelCentreIsReadAsASampleWould) {
    struct Case {
        FilterMode mode;
        int width, height;
    };
    const Case cases[] = {
        {FilterMode::Bilinear, 6, 5},   // the same size: a copy
        {FilterMode::Point, 6, 5},      //
        {FilterMode::Bilinear, 3, 2},   // smaller, with an odd height
        {FilterMode::Bilinear, 13, 9},  // larger: the edge pixels repeat
        {FilterMode::Point, 4, 11},     // narrower and taller
        {FilterMode::Bilinear, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode == FilterMode::Point ? "point " : "bilinear ")
                                        << c.width << "x" << c.height);
        const RenderTexture source = Pattern(6, 5, c.mode);
        RenderTexture destination(c.width, c.height);
        Graphics::Blit(source, destination);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const Color expected = source.Sample(destination.UvOf(x, y));
                const Color drawn = destination.GetPixel(x, y);
                EXPECT_NEAR(drawn.r, expected.r, 1e-5f) << x << ", " << y;
                EXPECT_NEAR(drawn.g, expected.g, 1e-5f) << x << ", " << y;
                EXPECT_NEAR(drawn.b, expected.b, 1e-5f) << x << ", " << y;
            }
        }
    }
}

TEST_F(GraphicsTest, DrawingAnImageIntoItselfReadsTheOldPixels) {
    // One image is both source and destination, and the pass reads the neighbour of the pixel it
    // draws; the result must equal that of two separate images.
    Graphics::Blit(source, source, &material, 0);
    ExpectReds(source, {1 / 3.0f, 2 / 3.0f, 1, 1});
}

TEST_F(GraphicsTest, AMissingPassShaderOrSourceIsAnError) {
    // The shader has passes 0 and 1, so 2 is the first number out of range.
    EXPECT_THROW(Graphics::Blit(source, destination, &material, 2), std::out_of_range);
    Material bare{nullptr};
    EXPECT_THROW(Graphics::Blit(source, destination, &bare), std::logic_error);
    EXPECT_THROW(Graphics::Blit(RenderTexture(), destination), std::logic_error);
}

}  // namespace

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

// Pass 0 reads "_Param".x pixels to the right; pass 1 inverts.
std::shared_ptr<Shader> ShiftInvert() {
    Shader::Pass shift = [](const RenderTexture& source, Vector2 uv, const Material& material) {
        return source.Sample(
            uv.x + material.GetVector("_Param").x / static_cast<float>(source.Width()), uv.y);
    };
    Shader::Pass invert = [](const RenderTexture& source, Vector2 uv, const Material&) {
        Color c = source.Sample(uv);
        return Color{1 - c.r, 1 - c.g, 1 - c.b, c.a};
    };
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
    ExpectReds(destination, {1 / 3.0f, 2 / 3.0f, 1, 1});
    Graphics::Blit(source, destination, &material, 1);
    ExpectReds(destination, {1, 2 / 3.0f, 1 / 3.0f, 0});
}

TEST_F(GraphicsTest, WithoutAPassNumberEveryPassRunsInTurn) {
    Graphics::Blit(source, destination, &material);
    ExpectReds(destination, {2 / 3.0f, 1 / 3.0f, 0, 0});
}

TEST_F(GraphicsTest, WithoutAMaterialTheSourceIsCopiedThroughItsFilter) {
    RenderTexture half(2, 1);
    source.filterMode = FilterMode::Bilinear;
    Graphics::Blit(source, half);
    ExpectReds(half, {1 / 6.0f, 5 / 6.0f});
    source.filterMode = FilterMode::Point;
    Graphics::Blit(source, half);
    ExpectReds(half, {1 / 3.0f, 1});
}

TEST_F(GraphicsTest, DrawingAnImageIntoItselfReadsTheOldPixels) {
    Graphics::Blit(source, source, &material, 0);
    ExpectReds(source, {1 / 3.0f, 2 / 3.0f, 1, 1});
}

TEST_F(GraphicsTest, AMissingPassOrShaderIsAnError) {
    EXPECT_THROW(Graphics::Blit(source, destination, &material, 2), std::out_of_range);
    Material bare{nullptr};
    EXPECT_THROW(Graphics::Blit(source, destination, &bare), std::logic_error);
}

}  // namespace

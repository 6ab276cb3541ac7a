/*
 * Checks how an image is sampled between its pixels and how the pool lends images out and takes
 * them back. Tiny images of one or two rows keep the expected blends easy to work out by hand. The
 * pool test is one sequence in which each count depends on the calls before it.
 */
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTexturePool.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using engine::Color;
using engine::FilterMode;
using engine::RenderTexture;
using engine::RenderTextureFormat;

// Black on the left, white on the right.
RenderTexture BlackWhite(FilterMode mode) {
    RenderTexture texture(2, 1);
    texture.SetPixel(0, 0, Color::Black());
    texture.SetPixel(1, 0, Color::White());
    texture.filterMode = mode;
    return texture;
}

TEST(RenderTexture, SamplingFollowsTheFilterModeAndClampsToTheEdge) {
    struct Case {
        FilterMode mode;
        float u;
        float red;
    };
    // Bilinear measures from pixel centres: 0.625 * 2 - 0.5 = 0.75, so three quarters of white.
    // Point takes the pixel that holds u * 2, so 0.49 gives pixel 0 and 0.5 gives pixel 1.
    const Case cases[] = {
        {FilterMode::Bilinear, 0.25f, 0},    // a pixel centre
        {FilterMode::Bilinear, 0.5f, 0.5f},  // half way between the centres
        {FilterMode::Bilinear, 0.625f, 0.75f},
        {FilterMode::Bilinear, 0.0f, 0},  // the edge repeats, no wrap to white
        {FilterMode::Bilinear, 1.0f, 1},
        {FilterMode::Bilinear, -3.0f, 0},
        {FilterMode::Point, 0.49f, 0},
        {FilterMode::Point, 0.5f, 1},
        {FilterMode::Point, 1.0f, 1},
        {FilterMode::Point, -0.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.mode == FilterMode::Point ? "point" : "bilinear") << " u=" << c.u);
        EXPECT_FLOAT_EQ(BlackWhite(c.mode).Sample(c.u, 0.5f).r, c.red);
    }
}

TEST(RenderTexture, BilinearBlendsTheFourNearestPixels) {
    RenderTexture texture(2, 2);
    texture.Fill(Color::Black());
    texture.SetPixel(1, 1, Color::White());
    // The middle is equally far from all four centres, so the one white pixel weighs a quarter. At
    // u = 0.75 only the right column counts, and white is half of it.
    EXPECT_FLOAT_EQ(texture.Sample(0.5f, 0.5f).r, 0.25f);
    EXPECT_FLOAT_EQ(texture.Sample(0.75f, 0.5f).r, 0.5f);
}

TEST(RenderTexture, PixelsOutsideTheImageAreRefused) {
    RenderTexture texture(2, 2);
    EXPECT_THROW(texture.GetPixel(2, 0), std::out_of_range);
    EXPECT_THROW(texture.SetPixel(0, -1, Color::White()), std::out_of_range);
    EXPECT_THROW(RenderTexture(0, 4), std::invalid_argument);
}

TEST(RenderTexturePool, CountsLiveTemporariesAndReusesReleasedOnes) {
    engine::RenderTexturePool pool;
    RenderTexture& a = pool.GetTemporary(8, 4);
    RenderTexture& b = pool.GetTemporary(8, 4, RenderTextureFormat::ARGBHalf);
    EXPECT_EQ(pool.LiveCount(), 2);
    // Changed before the release so that the reuse below can show the filter mode being set back
    // to bilinear.
    a.filterMode = FilterMode::Point;
    pool.ReleaseTemporary(a);
    EXPECT_EQ(pool.LiveCount(), 1);

    // The free image has the right size but the default format, so the pool must make a new one.
    EXPECT_NE(&pool.GetTemporary(8, 4, RenderTextureFormat::ARGBHalf), &a);  // another format
    RenderTexture& again = pool.GetTemporary(8, 4);
    EXPECT_EQ(&again, &a);
    EXPECT_EQ(again.filterMode, FilterMode::Bilinear);
    // Live now are b, the unnamed second ARGBHalf image, and a under its new name.
    EXPECT_EQ(pool.LiveCount(), 3);

    pool.ReleaseTemporary(b);
    // Only an image that is currently lent out can be released: neither one already returned nor
    // one the pool never made is accepted.
    EXPECT_THROW(pool.ReleaseTemporary(b), std::invalid_argument);
    RenderTexture stranger(8, 4);
    EXPECT_THROW(pool.ReleaseTemporary(stranger), std::invalid_argument);
}

}  // namespace

/*
 * Holds an image's pixels in one array, row after row, and reads them by position or by uv. Pixel
 * access goes through Index, which throws outside the image, while Sample clamps its coordinates
 * first and so repeats the edges.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

Color Lerp(Color a, Color b, float t) { return a * (1 - t) + b * t; }

}  // namespace

RenderTexture::RenderTexture(int width, int height, RenderTextureFormat format)
    : width_(width), height_(height), format_(format) {
    // Checked before allocating, since a negative size cast to size_t would become a huge count.
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a render texture needs a positive size, not " +
                                    std::to_string(width) + "x" + std::to_string(height));
    }
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                   Color::Clear());
}

std::size_t RenderTexture::Index(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside a " + std::to_string(width_) + "x" +
                                std::to_string(height_) + " texture");
    }
    // In an image 4 pixels wide, (1, 2) is at 2 x 4 + 1 = 9. The casts come before the product so
    // that it is not worked out in int.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
}

void RenderTexture::Fill(Color color) { std::fill(pixels_.begin(), pixels_.end(), color); }

Vector2 RenderTexture::UvOf(int x, int y) const {
    // In an image 4 pixels wide, pixel 1 has its centre at 1.5 / 4 = 0.375.
    return {(static_cast<float>(x) + 0.5f) / static_cast<float>(width_),
            (static_cast<float>(y) + 0.5f) / static_cast<float>(height_)};
}

Color RenderTexture::Sample(float u, float v) const {
    // The clamps below need at least one pixel: with a width of 0 their upper bound would be -1,
    // below the lower one.
    if (pixels_.empty()) throw std::logic_error("sampling an empty render texture");
    auto clampX = [&](int x) { return std::clamp(x, 0, width_ - 1); };
    auto clampY = [&](int y) { return std::clamp(y, 0, height_ - 1); };
    const float fx = u * static_cast<float>(width_);
    const float fy = v * static_cast<float>(height_);
    if (filterMode == FilterMode::Point) {
        return GetPixel(clampX(static_cast<int>(std::floor(fx))),
                        clampY(static_cast<int>(std::floor(fy))));
    }
    // Between the four nearest pixel centres.
    const float px = fx - 0.5f;
    const float py = fy - 0.5f;
    // Rounds down below zero too, where a plain cast would not: u = 0 gives px = -0.5, x0 = -1 and
    // tx = 0.5, and both reads then clamp to column 0.
    const int x0 = static_cast<int>(std::floor(px));
    const int y0 = static_cast<int>(std::floor(py));
    const float tx = px - static_cast<float>(x0);
    const float ty = py - static_cast<float>(y0);
    const Color bottom =
        Lerp(GetPixel(clampX(x0), clampY(y0)), GetPixel(clampX(x0 + 1), clampY(y0)), tx);
    const Color top =
        Lerp(GetPixel(clampX(x0), clampY(y0 + 1)), GetPixel(clampX(x0 + 1), clampY(y0 + 1)), tx);
    return Lerp(bottom, top, ty);
}

}  // namespace engine

#pragma once

#include "engine/Math.h"

#include <cassert>
#include <cstddef>
#include <span>
#include <vector>

namespace engine {

// The format is kept for code that asks for "the source's format"; every
// format stores full float colours.
enum class RenderTextureFormat { Default, ARGB32, ARGBHalf };
enum class FilterMode { Point, Bilinear };

// An image in memory: rows from the bottom, uv (0, 0) at the bottom-left corner.
class RenderTexture {
public:
    RenderTexture() = default;
    RenderTexture(int width, int height, RenderTextureFormat format = RenderTextureFormat::Default);

    FilterMode filterMode = FilterMode::Bilinear;

    int Width() const { return width_; }
    int Height() const { return height_; }
    RenderTextureFormat Format() const { return format_; }

    // Checked: a pixel outside the image throws.
    Color GetPixel(int x, int y) const { return pixels_[Index(x, y)]; }
    void SetPixel(int x, int y, Color color) { pixels_[Index(x, y)] = color; }
    // Unchecked, for passes that loop over whole rows: y must lie inside the image.
    std::span<Color> Row(int y) { return {pixels_.data() + RowStart(y), RowLength()}; }
    std::span<const Color> Row(int y) const { return {pixels_.data() + RowStart(y), RowLength()}; }
    // Every pixel, row after row from the bottom.
    std::span<Color> Pixels() { return pixels_; }
    std::span<const Color> Pixels() const { return pixels_; }
    void Fill(Color color);
    // Reads at a uv by the filter mode; outside 0..1 the edge pixels repeat.
    Color Sample(float u, float v) const;
    Color Sample(Vector2 uv) const { return Sample(uv.x, uv.y); }
    // The uv of a pixel's centre.
    Vector2 UvOf(int x, int y) const;

private:
    std::size_t Index(int x, int y) const;
    std::size_t RowStart(int y) const {
        assert(y >= 0 && y < height_);
        return static_cast<std::size_t>(y) * RowLength();
    }
    std::size_t RowLength() const { return static_cast<std::size_t>(width_); }

    int width_ = 0;
    int height_ = 0;
    RenderTextureFormat format_ = RenderTextureFormat::Default;
    std::vector<Color> pixels_;
};

}  // namespace engine

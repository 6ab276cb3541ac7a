/*
 * Hands out temporary images and takes them back for reuse by moving their owning pointers between
 * a live and a free list. The images themselves do not move, so references to them survive changes
 * to either list.
 */
#include "engine/render/RenderTexturePool.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

RenderTexture& RenderTexturePool::GetTemporary(int width, int height, RenderTextureFormat format) {
    auto reusable = std::find_if(free_.begin(), free_.end(), [&](const auto& t) {
        return t->Width() == width && t->Height() == height && t->Format() == format;
    });
    if (reusable != free_.end()) {
        live_.push_back(std::move(*reusable));
        free_.erase(reusable);
        // The search ignores the filter mode, which an earlier user may have changed, so it is set
        // back to the default.
        live_.back()->filterMode = FilterMode::Bilinear;
    } else {
        live_.push_back(std::make_unique<RenderTexture>(width, height, format));
    }
    return *live_.back();
}

void RenderTexturePool::ReleaseTemporary(RenderTexture& texture) {
    auto found = std::find_if(live_.begin(), live_.end(),
                              [&](const auto& t) { return t.get() == &texture; });
    // Images are matched by address among the live ones, so releasing one twice in a row throws as
    // well.
    if (found == live_.end())
        throw std::invalid_argument("released an image that is not a live temporary");
    free_.push_back(std::move(*found));
    live_.erase(found);
}

}  // namespace engine

#pragma once

#include "engine/render/RenderTexture.h"

#include <span>

namespace engine {

// One sample along an axis, at an offset in source pixels from where the
// destination pixel's centre falls on the source.
struct FilterTap {
    float offset = 0;
    float weight = 1;
};

// Draws the destination from the source through taps along each axis, read
// by the source's filter mode from where each destination pixel's centre
// falls on the source; outside the source the edge pixels repeat. Works on
// whole rows, so the pixel loops neither clamp nor check. A non-finite offset
// reads as 0. Throws for an empty source unless the destination is empty too.
void DrawSeparable(const RenderTexture& source, RenderTexture& destination,
                   std::span<const FilterTap> horizontal, std::span<const FilterTap> vertical);

}  // namespace engine

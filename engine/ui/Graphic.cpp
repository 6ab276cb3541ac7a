#include "engine/ui/Graphic.h"

#include "engine/Transform.h"

#include <algorithm>

namespace engine {

Rect Graphic::ScreenRect() const {
    const Vector3 at = Transform().Position();
    const Vector3 scale = Transform().LossyScale();
    const float left = at.x + rect.x * scale.x;
    const float right = at.x + (rect.x + rect.width) * scale.x;
    const float bottom = at.y + rect.y * scale.y;
    const float top = at.y + (rect.y + rect.height) * scale.y;
    // A mirrored (negative) scale turns the rect over; it covers the same area.
    return {std::min(left, right), std::min(bottom, top), std::abs(right - left),
            std::abs(top - bottom)};
}

}  // namespace engine

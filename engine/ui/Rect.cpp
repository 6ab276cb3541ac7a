/*
 * Tests points against a rect and reads rects from JSON.
 */
#include "engine/ui/Rect.h"

namespace engine {

bool Rect::Contains(Vector2 point) const {
    // With x 0 and width 10, 0 is inside and 10 is not; a zero width contains nothing.
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
}

void FieldCodec<Rect>::Read(const nlohmann::json& json, Rect& out, SceneReadContext&) {
    detail::ExpectArray(json, 4, 4);
    out = {detail::ReadComponent(json, 0), detail::ReadComponent(json, 1),
           detail::ReadComponent(json, 2), detail::ReadComponent(json, 3)};
}

}  // namespace engine

#pragma once

#include "engine/FieldCodec.h"
#include "engine/Math.h"

namespace engine {

// An area of the screen in pixels, origin at the bottom left.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    // Half-open, so two rects that share an edge never both contain a point of it.
    bool Contains(Vector2 point) const;
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    friend bool operator==(Rect, Rect) = default;
};

// Written as [x, y, width, height].
template <>
struct FieldCodec<Rect> {
    static void Read(const nlohmann::json& json, Rect& out, SceneReadContext& context);
    static void Remap(Rect&, const RefRemap&) {}
};

}  // namespace engine

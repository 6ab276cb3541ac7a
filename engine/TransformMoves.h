#pragma once

#include "engine/Ref.h"
#include "engine/Transform.h"

#include <utility>
#include <vector>

namespace engine {

// The watched transforms that moved since they were last taken: what lets a
// behaviour that hangs on its object's placement sleep through the frames in
// which nothing it hangs on moved.
class TransformMoves {
public:
    void Note(Transform& moved) { moved_.emplace_back(moved); }
    // In the order they moved, each once (a noted transform is no longer
    // watched), dead ones too; the list starts again.
    std::vector<Ref<Transform>> Take() { return std::exchange(moved_, {}); }

private:
    std::vector<Ref<Transform>> moved_;
};

}  // namespace engine

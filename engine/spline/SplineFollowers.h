#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;
class SplineFollower;
class SplinePath;
class TransformMoves;

// The world's spline followers, looked at once a frame after the late
// updates. Only the followers that may have to move are looked at: those
// whose object or a parent of it moved, whose path moved or changed, or that
// were off when they were due. A road holds hundreds of them, and in most
// frames none of that happens.
class SplineFollowers {
public:
    void Add(SplineFollower& follower);
    void Remove(SplineFollower& follower);
    // Looked at in this frame's settling, or the first one it is on for.
    void Due(SplineFollower& follower);
    // Keeps an eye on the path for changes.
    void Watch(SplinePath& path);

    void Settle(TransformMoves& moves);

private:
    void DueUnder(SceneObject& object);

    std::vector<SplineFollower*> all_;
    std::vector<SplineFollower*> due_;
    struct WatchedPath {
        Ref<SplinePath> path;
        std::uint64_t revision = 0;
    };
    std::vector<WatchedPath> paths_;
};

}  // namespace engine

#include "engine/spline/SplineFollowers.h"

#include "engine/ComponentCast.h"
#include "engine/SceneObject.h"
#include "engine/TransformMoves.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"

#include <algorithm>

namespace engine {

void SplineFollowers::Add(SplineFollower& follower) {
    follower.slot_ = all_.size();
    all_.push_back(&follower);
}

void SplineFollowers::Remove(SplineFollower& follower) {
    SplineFollower* last = all_.back();
    all_[follower.slot_] = last;
    last->slot_ = follower.slot_;
    all_.pop_back();
    if (follower.due_) std::erase(due_, &follower);
}

void SplineFollowers::Due(SplineFollower& follower) {
    if (follower.due_) return;
    follower.due_ = true;
    due_.push_back(&follower);
}

void SplineFollowers::Watch(SplinePath& path) {
    const bool known = std::any_of(paths_.begin(), paths_.end(),
                                   [&](const WatchedPath& w) { return w.path.Get() == &path; });
    if (!known) paths_.push_back({path, path.RevisionThisFrame()});
}

void SplineFollowers::DueUnder(SceneObject& object) {
    for (const auto& component : object.Components()) {
        if (auto* follower = ComponentCast<SplineFollower>(component.get())) Due(*follower);
    }
    for (Transform* child : object.Transform().Children()) DueUnder(child->Owner());
}

void SplineFollowers::Settle(TransformMoves& moves) {
    for (const Ref<Transform>& moved : moves.Take()) {
        if (Transform* t = moved.Get()) DueUnder(t->Owner());
    }
    std::erase_if(paths_, [](const WatchedPath& w) { return !w.path; });
    for (WatchedPath& watched : paths_) {
        const std::uint64_t revision = watched.path->RevisionThisFrame();
        if (revision == watched.revision) continue;
        watched.revision = revision;
        for (SplineFollower* follower : all_) {
            if (follower->placed_.path == watched.path.Get()) Due(*follower);
        }
    }
    // A follower that is off stays due until it is on again.
    std::vector<SplineFollower*> due = std::exchange(due_, {});
    for (SplineFollower* follower : due) {
        follower->due_ = false;
        if (follower->IsActiveAndEnabled())
            follower->Settle();
        else
            Due(*follower);
    }
}

}  // namespace engine

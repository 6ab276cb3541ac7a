/*
 * Keeps each thread's chain of open scopes, innermost first, and takes scopes out of its middle
 * when worlds and scopes end out of order.
 */
#include "engine/CurrentWorldScope.h"

#include "engine/Engine.h"

namespace engine {

CurrentWorldScope::CurrentWorldScope(Engine& world)
    : world_(&world), outer_(innermost_), thread_(std::this_thread::get_id()) {
    assert(world.MadeOnThisThread() && "a world is reached from the thread it was made on only");
    innermost_ = this;
}

void CurrentWorldScope::Unlink() {
    for (CurrentWorldScope** link = &innermost_; *link; link = &(*link)->outer_) {
        if (*link == this) {
            *link = outer_;
            // A scope already removed by Forget is not found, and the chain stays as it is.
            return;
        }
    }
}

void CurrentWorldScope::Forget(const Engine& world) {
    assert(world.MadeOnThisThread() && "a world is reached from the thread it was made on only");
    for (CurrentWorldScope** link = &innermost_; *link;) {
        if ((*link)->world_ == &world) {
            *link = (*link)->outer_;
        } else {
            // Steps on only when nothing was removed, since the next scope may name the same
            // world.
            link = &(*link)->outer_;
        }
    }
}

}  // namespace engine

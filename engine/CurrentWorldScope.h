#pragma once

#include <cassert>

namespace engine {

class Engine;

// Makes a world the current one for a block; when the block ends, the world
// that was current before is again. A world is current from its creation and
// for each of its frames. A world that dies leaves every scope that names it,
// so worlds may die in any order. The current world is a main-thread notion:
// reaching it from another thread is an error (asserted in debug builds).
class CurrentWorldScope {
public:
    explicit CurrentWorldScope(Engine& world) : world_(&world), outer_(innermost_) {
        CheckMainThread();
        innermost_ = this;
    }
    ~CurrentWorldScope() {
        CheckMainThread();
        // Scopes nest, so this is the innermost unless its world died first.
        if (innermost_ == this) {
            innermost_ = outer_;
        } else {
            Unlink();
        }
    }
    CurrentWorldScope(const CurrentWorldScope&) = delete;
    CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;

    // The world of the innermost open scope, or none.
    static Engine* Innermost() {
        CheckMainThread();
        return innermost_ ? innermost_->world_ : nullptr;
    }
    // Called by a dying world.
    static void Forget(const Engine& world);

private:
    static bool OnMainThread();
    static void CheckMainThread() {
        assert(OnMainThread() && "the current world is reached from the main thread only");
    }
    void Unlink();

    // The only process-wide state: which world the static facades talk to.
    // Scopes are linked innermost first; a world's own scope ends with the
    // world, whenever that is.
    static inline CurrentWorldScope* innermost_ = nullptr;

    Engine* world_;
    CurrentWorldScope* outer_;
};

}  // namespace engine

#pragma once

#include <cassert>
#include <thread>

namespace engine {

class Engine;

// Makes a world the current one for a block; when the block ends, the world
// that was current before is again. A world is current from its creation and
// for each of its frames. A world that dies leaves every scope that names it,
// so worlds may die in any order. The current world is a notion of each
// thread: a world belongs to the thread it was made on, which alone opens
// scopes on it and destroys it (asserted in debug builds), so worlds on
// other threads never see it.
class CurrentWorldScope {
public:
    explicit CurrentWorldScope(Engine& world);
    ~CurrentWorldScope() {
        assert(thread_ == std::this_thread::get_id() &&
               "a world is reached from the thread it was made on only");
        // Scopes nest, so this is the innermost unless its world died first.
        if (innermost_ == this) {
            innermost_ = outer_;
        } else {
            Unlink();
        }
    }
    CurrentWorldScope(const CurrentWorldScope&) = delete;
    CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;

    // The world of this thread's innermost open scope, or none.
    static Engine* Innermost() { return innermost_ ? innermost_->world_ : nullptr; }
    // Called by a dying world, on its own thread.
    static void Forget(const Engine& world);

private:
    void Unlink();

    // Which world the static facades talk to, one chain per thread. Scopes
    // are linked innermost first; a world's own scope ends with the world,
    // whenever that is.
    static inline thread_local CurrentWorldScope* innermost_ = nullptr;

    Engine* world_;
    CurrentWorldScope* outer_;
    [[maybe_unused]] std::thread::id thread_;
};

}  // namespace engine

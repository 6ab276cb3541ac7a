#include "engine/CurrentWorldScope.h"

#include <thread>

namespace engine {

namespace {
// Set during static initialisation, which runs on the process's main thread.
[[maybe_unused]] const std::thread::id mainThread = std::this_thread::get_id();
}  // namespace

bool CurrentWorldScope::OnMainThread() { return std::this_thread::get_id() == mainThread; }

void CurrentWorldScope::Unlink() {
    for (CurrentWorldScope** link = &innermost_; *link; link = &(*link)->outer_) {
        if (*link == this) {
            *link = outer_;
            return;
        }
    }
}

void CurrentWorldScope::Forget(const Engine& world) {
    CheckMainThread();
    for (CurrentWorldScope** link = &innermost_; *link;) {
        if ((*link)->world_ == &world) {
            *link = (*link)->outer_;
        } else {
            link = &(*link)->outer_;
        }
    }
}

}  // namespace engine

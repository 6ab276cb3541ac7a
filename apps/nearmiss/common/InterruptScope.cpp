#include "apps/nearmiss/common/InterruptScope.h"

#include <atomic>

namespace cli {

namespace {

// Written by a handler that may run on any thread, read by the main loop.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch a lock-free atomic");

void OnInterrupt(int) { gInterrupted.store(true); }

}  // namespace

InterruptScope::InterruptScope(std::initializer_list<int> signals) {
    gInterrupted.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : signals) sigaction(signal, &action, &previous_[signal]);
}

InterruptScope::~InterruptScope() {
    for (const auto& [signal, previous] : previous_) sigaction(signal, &previous, nullptr);
}

bool InterruptScope::Interrupted() const { return gInterrupted.load(); }

}  // namespace cli

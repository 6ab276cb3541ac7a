/*
 * Catches the given signals while the object lives and turns them into a flag to poll.
 */
#include "apps/nearmiss/InterruptScope.h"

namespace cli {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

}  // namespace

InterruptScope::InterruptScope(std::initializer_list<int> signals) {
    gInterrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // The earlier action is kept by signal number, for the destructor to put back.
    for (int signal : signals) sigaction(signal, &action, &previous_[signal]);
}

InterruptScope::~InterruptScope() {
    for (const auto& [signal, previous] : previous_) sigaction(signal, &previous, nullptr);
}

bool InterruptScope::Interrupted() const { return gInterrupted != 0; }

}  // namespace cli

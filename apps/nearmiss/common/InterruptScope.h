#pragma once

#include <csignal>
#include <initializer_list>
#include <map>

namespace cli {

// While it lives, the given signals only note that the run should stop, so
// that a command ends at a point of its own choosing; the previous handlers
// come back after it.
class InterruptScope {
public:
    explicit InterruptScope(std::initializer_list<int> signals = {SIGINT});
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

    // Whether one of the signals came since the scope began.
    bool Interrupted() const;

private:
    std::map<int, struct sigaction> previous_;
};

}  // namespace cli

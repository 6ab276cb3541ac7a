/*
 * Steady clock seconds since an arbitrary epoch; only differences mean anything.
 */
#include "platform/desktop/MachineSeconds.h"

#include <chrono>

namespace platform {

double MachineSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace platform

#pragma once

#include "engine/Signal.h"

namespace platform {

// The platform's warnings that the device runs short of memory, raised on the
// main thread (the simulated device raises them when its host says so).
struct LowMemoryWarnings {
    engine::Signal<> lowMemory{"lowMemory"};
};

}  // namespace platform

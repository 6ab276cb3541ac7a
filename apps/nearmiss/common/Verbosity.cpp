#include "apps/nearmiss/common/Verbosity.h"

#include <atomic>

namespace cli {

namespace {

// Set once per command line, read by every world it makes, on any thread.
std::atomic<int> verbosity{0};

}  // namespace

void SetVerbosity(int level) { verbosity = level; }

spdlog::level::level_enum ConsoleLevel() {
    switch (verbosity.load()) {
        case 0:
            return spdlog::level::warn;
        case 1:
            return spdlog::level::info;
        default:
            return spdlog::level::trace;
    }
}

}  // namespace cli

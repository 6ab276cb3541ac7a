#pragma once

#include "platform/CrashReports.h"

#include <optional>

namespace platform {

// The crash report a host says the previous run left, or none.
class SimulatedCrashReports : public CrashReports {
public:
    explicit SimulatedCrashReports(std::optional<CrashReport> previous = std::nullopt)
        : previous_(std::move(previous)) {}

    std::optional<CrashReport> LastReport() const override { return previous_; }

private:
    std::optional<CrashReport> previous_;
};

}  // namespace platform

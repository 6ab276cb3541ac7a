#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <vector>

#include "platform/Haptics.h"

namespace platform {

// A vibration nobody feels: each kind is logged and kept in the order played.
class SimulatedHaptics : public Haptics {
public:
    explicit SimulatedHaptics(std::shared_ptr<spdlog::logger> logger);

    void Play(HapticKind kind) override;

    const std::vector<HapticKind>& Played() const;

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::vector<HapticKind> played_;
};

}  // namespace platform

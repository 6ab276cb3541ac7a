/*
 * Logs each haptic by name at debug level and appends its kind to a list that keeps repeats and is
 * not trimmed.
 */
#include "platform/simulated/SimulatedHaptics.h"

#include <utility>

namespace platform {

SimulatedHaptics::SimulatedHaptics(std::shared_ptr<spdlog::logger> logger)
    : logger_(std::move(logger)) {}

void SimulatedHaptics::Play(HapticKind kind) {
    logger_->debug("haptic played: {}", HapticKindName(kind));
    played_.push_back(kind);
}

const std::vector<HapticKind>& SimulatedHaptics::Played() const { return played_; }

}  // namespace platform

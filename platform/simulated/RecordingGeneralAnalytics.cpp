/*
 * Stands in for an analytics SDK by counting dependency checks, answering them through the
 * main-thread queue, and recording events locally.
 */
#include "platform/simulated/RecordingGeneralAnalytics.h"

#include "engine/MainThreadQueue.h"

#include <utility>

namespace platform {

RecordingGeneralAnalytics::RecordingGeneralAnalytics(engine::MainThreadQueue& mainThread,
                                                     DependencyStatus status)
    : mainThread_(mainThread), status_(status) {}

void RecordingGeneralAnalytics::CheckAndFixDependencies(
    std::function<void(DependencyStatus)> done) {
    ++dependencyChecks_;
    // The task holds its own status and callback, not this object; an empty callback is skipped.
    mainThread_.Post([status = status_, done = std::move(done)] {
        if (done) done(status);
    });
}

void RecordingGeneralAnalytics::LogEvent(std::string_view name,
                                         std::span<const AnalyticsParameter> parameters) {
    // Name and parameters are only borrowed, so the record copies them.
    events_.Add({std::string(name), {parameters.begin(), parameters.end()}}, kKept);
}

}  // namespace platform

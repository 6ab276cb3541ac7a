#pragma once

#include "engine/RecentRecords.h"
#include "platform/GeneralAnalytics.h"

#include <string>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace platform {

struct LoggedAnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    friend bool operator==(const LoggedAnalyticsEvent&, const LoggedAnalyticsEvent&) = default;
};

// A general analytics SDK that sends nothing: its dependency check answers
// on the next drain of the main-thread queue with the status it was given,
// and the latest events it is told are kept in order.
class RecordingGeneralAnalytics : public GeneralAnalytics {
public:
    // A long run logs two events per ad impression.
    static constexpr std::size_t kKept = 256;

    explicit RecordingGeneralAnalytics(engine::MainThreadQueue& mainThread,
                                       DependencyStatus status = DependencyStatus::Available);

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled_ = enabled; }
    void InitializeDefaultApp() override { ++appInitializations_; }
    void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;

    bool CollectionEnabled() const { return collectionEnabled_; }
    int AppInitializations() const { return appInitializations_; }
    int DependencyChecks() const { return dependencyChecks_; }
    const engine::RecentRecords<LoggedAnalyticsEvent>& Events() const { return events_; }

private:
    engine::MainThreadQueue& mainThread_;
    DependencyStatus status_;
    bool collectionEnabled_ = false;
    int appInitializations_ = 0;
    int dependencyChecks_ = 0;
    engine::RecentRecords<LoggedAnalyticsEvent> events_;
};

}  // namespace platform

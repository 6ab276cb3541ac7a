#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// Whether the general analytics SDK's own dependencies can be used.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double> value;
    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

// The second, general-purpose analytics SDK, which hears of ad impressions.
// Main thread only.
class GeneralAnalytics {
public:
    virtual ~GeneralAnalytics();

    // Checks and, where it can, repairs the SDK's dependencies; `done` runs
    // once on the main thread, later.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void InitializeDefaultApp() = 0;
    virtual void LogEvent(std::string_view name,
                          std::span<const AnalyticsParameter> parameters) = 0;
};

}  // namespace platform

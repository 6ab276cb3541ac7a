#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/RecentRecords.h"
#include "platform/Attribution.h"

namespace platform {

struct TrackedRevenueEvent {
    std::string token;
    double revenue = 0;
    std::string currency;
    std::string transactionId;

    bool operator==(const TrackedRevenueEvent&) const = default;
};

// An attribution service that sends nothing: what the game tracks is logged
// and the latest of each kind kept in order, and the device id is whatever
// the host gave.
class SimulatedAttribution : public Attribution {
public:
    // How many of each kind are kept: a long run tracks an ad's revenue per impression.
    static constexpr std::size_t kKept = 256;

    explicit SimulatedAttribution(std::shared_ptr<spdlog::logger> logger,
                                  std::string deviceId = {});

    void TrackEvent(std::string_view token) override;
    void TrackRevenueEvent(std::string_view token, double revenue, std::string_view currency,
                           std::string_view transactionId) override;
    void TrackAdRevenue(const AdRevenueRecord& record) override;
    std::string DeviceId() override;

    const engine::RecentRecords<std::string>& Events() const { return events_; }
    const engine::RecentRecords<TrackedRevenueEvent>& RevenueEvents() const {
        return revenueEvents_;
    }
    const engine::RecentRecords<AdRevenueRecord>& AdRevenue() const { return adRevenue_; }

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::string deviceId_;
    engine::RecentRecords<std::string> events_;
    engine::RecentRecords<TrackedRevenueEvent> revenueEvents_;
    engine::RecentRecords<AdRevenueRecord> adRevenue_;
};

}  // namespace platform

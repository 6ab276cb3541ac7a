#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string>
#include <vector>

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
// and kept in order, and the device id is whatever the host gave.
class SimulatedAttribution : public Attribution {
public:
    explicit SimulatedAttribution(std::shared_ptr<spdlog::logger> logger,
                                  std::string deviceId = {});

    void TrackEvent(std::string_view token) override;
    void TrackRevenueEvent(std::string_view token, double revenue, std::string_view currency,
                           std::string_view transactionId) override;
    void TrackAdRevenue(const AdRevenueRecord& record) override;
    std::string DeviceId() override;

    const std::vector<std::string>& Events() const;
    const std::vector<TrackedRevenueEvent>& RevenueEvents() const;
    const std::vector<AdRevenueRecord>& AdRevenue() const;

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::string deviceId_;
    std::vector<std::string> events_;
    std::vector<TrackedRevenueEvent> revenueEvents_;
    std::vector<AdRevenueRecord> adRevenue_;
};

}  // namespace platform

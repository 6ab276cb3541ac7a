#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One ad impression as the attribution service takes it.
struct AdRevenueRecord {
    std::string source;
    // None when the impression carried no revenue.
    std::optional<double> revenue;
    std::string currency;
    std::string adNetwork;
    std::string adUnit;
    std::string placement;
    // In the order added.
    std::vector<std::pair<std::string, std::string>> callbackParameters;
};

// The attribution SDK: events by token, purchases, ad revenue, and the id it
// knows the device by.
class Attribution {
public:
    virtual ~Attribution();

    virtual void TrackEvent(std::string_view token) = 0;
    // A purchase: its revenue in a currency (ISO code) and the store's transaction id.
    virtual void TrackRevenueEvent(std::string_view token, double revenue,
                                   std::string_view currency, std::string_view transactionId) = 0;
    virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;
    // "" when the SDK has none yet.
    virtual std::string DeviceId() = 0;
};

}  // namespace platform

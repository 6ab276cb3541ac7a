#pragma once

#include "game/services/analytics/records/BaseData.h"

#include <string>

namespace VelmoraSDK {

// The ad network's impression data as it came, after the header.
struct AdRevenueData : BaseData {
    // Always empty: the service still expects the member.
    std::string mopubRevenueData;
    std::string ironsourceRevenueData;

    void WriteMembers(RecordWriter& writer) const override;
};

}  // namespace VelmoraSDK

#pragma once

#include "game/services/analytics/records/BaseData.h"

#include <cstdint>
#include <vector>

namespace VelmoraSDK {

// The performance samples since the last such record: frame rates, the SDK
// level at each, and the device's memory in megabytes.
struct MonitoringData : BaseData {
    std::vector<double> fpsLogs;
    std::vector<std::int32_t> currentLevelLog;
    std::int32_t systemMemory = 0;

    void WriteMembers(RecordWriter& writer) const override;
};

}  // namespace VelmoraSDK

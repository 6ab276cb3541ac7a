#pragma once

#include "game/services/analytics/records/BaseData.h"

#include <cstdint>

namespace VelmoraSDK {

// A session: the header (its session_id is the session's own start) and when
// it began and ended, in milliseconds since the epoch.
struct SessionData : BaseData {
    std::int64_t start_time = 0;
    std::int64_t end_time = 0;

    void WriteMembers(RecordWriter& writer) const override;
};

}  // namespace VelmoraSDK

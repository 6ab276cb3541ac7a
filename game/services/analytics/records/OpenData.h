#pragma once

#include "game/services/analytics/records/BaseData.h"

#include <string>

namespace VelmoraSDK {

// The open request: the header, the loader's two flags and the hash of the
// cached answer ("" for none), which lets the service answer "no change".
struct OpenData : BaseData {
    bool is_old_user = false;
    bool gdpr_supported = false;
    std::string hash;

    void WriteMembers(RecordWriter& writer) const override;
};

}  // namespace VelmoraSDK

#pragma once

#include "game/services/analytics/records/BaseData.h"

namespace VelmoraSDK {

// The player's answer to the consent screen, after the header. The screen can
// only be left by switching every consent on, so all three are true when sent.
struct GDPRRequest : BaseData {
    bool gdpr_ad_consent = false;
    bool gdpr_analytics_consent = false;
    bool gdpr_privacy_consent = false;

    void WriteMembers(RecordWriter& writer) const override;
};

}  // namespace VelmoraSDK

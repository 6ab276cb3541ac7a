/*
 * Writes the consent answer as the shared header followed by its three flags, each put out whether
 * true or false.
 */
#include "game/services/analytics/records/GDPRRequest.h"

#include "game/services/analytics/records/RecordWriter.h"

namespace VelmoraSDK {

void GDPRRequest::WriteMembers(RecordWriter& writer) const {
    BaseData::WriteMembers(writer);
    writer.Bool("gdpr_ad_consent", gdpr_ad_consent);
    writer.Bool("gdpr_analytics_consent", gdpr_analytics_consent);
    writer.Bool("gdpr_privacy_consent", gdpr_privacy_consent);
}

}  // namespace VelmoraSDK

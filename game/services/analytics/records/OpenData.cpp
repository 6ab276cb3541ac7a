/*
 * Writes the open request's record, the base members first and its own two flags and hash after
 * them.
 */
#include "game/services/analytics/records/OpenData.h"

#include "game/services/analytics/records/RecordWriter.h"

namespace VelmoraSDK {

void OpenData::WriteMembers(RecordWriter& writer) const {
    BaseData::WriteMembers(writer);
    writer.Bool("is_old_user", is_old_user);
    writer.Bool("gdpr_supported", gdpr_supported);
    writer.Text("hash", hash);
}

}  // namespace VelmoraSDK

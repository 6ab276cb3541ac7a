/*
 * Writes a session record: the base members, then its start and end as 64-bit whole numbers.
 */
#include "game/services/analytics/records/SessionData.h"

#include "game/services/analytics/records/RecordWriter.h"

namespace VelmoraSDK {

void SessionData::WriteMembers(RecordWriter& writer) const {
    BaseData::WriteMembers(writer);
    writer.Int64("start_time", start_time);
    writer.Int64("end_time", end_time);
}

}  // namespace VelmoraSDK

/*
 * Writes a monitoring record: the base members come first, then the samples as two arrays and the
 * memory figure.
 */
#include "game/services/analytics/records/MonitoringData.h"

#include "game/services/analytics/records/RecordWriter.h"

namespace VelmoraSDK {

void MonitoringData::WriteMembers(RecordWriter& writer) const {
    BaseData::WriteMembers(writer);
    writer.Doubles("fpsLogs", fpsLogs);
    writer.Ints("currentLevelLog", currentLevelLog);
    writer.Int("systemMemory", systemMemory);
}

}  // namespace VelmoraSDK

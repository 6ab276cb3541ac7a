/*
 * Writes the base record's members first, then its own two lists as arrays and systemMemory as one
 * integer.
 */
#include "game/services/MonitoringData.h"

#include "game/services/RecordWriter.h"

namespace VelmoraSDK {

void MonitoringData::WriteMembers(RecordWriter& writer) const {
    BaseData::WriteMembers(writer);
    writer.Doubles("fpsLogs", fpsLogs);
    writer.Ints("currentLevelLog", currentLevelLog);
    writer.Int("systemMemory", systemMemory);
}

}  // namespace VelmoraSDK

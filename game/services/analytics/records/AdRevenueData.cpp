/*
 * Writes an ad revenue record as the shared header followed by the two networks' texts, empty ones
 * included.
 */
#include "game/services/analytics/records/AdRevenueData.h"

#include "game/services/analytics/records/RecordWriter.h"

namespace VelmoraSDK {

void AdRevenueData::WriteMembers(RecordWriter& writer) const {
    BaseData::WriteMembers(writer);
    writer.Text("mopubRevenueData", mopubRevenueData);
    writer.Text("ironsourceRevenueData", ironsourceRevenueData);
}

}  // namespace VelmoraSDK

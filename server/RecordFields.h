#pragma once

#include "server/AnalyticsStore.h"

#include <nlohmann/json.hpp>

namespace server {

// Fills in what the store files `request` under from `record`, its record
// read as JSON: "type" (a text), "order" and "level" (whole numbers), the
// install "idfv" (a text not empty) and its "session_id" (a whole number). A
// member of another kind, or a record that is no object, leaves its field
// empty.
void ReadRecordFields(const nlohmann::json& record, AcceptedRequest& request);

}  // namespace server

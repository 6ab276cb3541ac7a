#pragma once

#include "game/services/analytics/records/VelmoraRequest.h"

#include <spdlog/logger.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VelmoraSDK {

class RecordWriter;

// The name of the saved request list in the data folder.
inline constexpr std::string_view QUEUE_DATA_FILE = "VELMORA_DATA_QUEUE_";

// The requests still unsent when the application lost focus: {"queue": [...]}.
struct QueueData {
    std::vector<VelmoraRequest> queue;

    void WriteMembers(RecordWriter& writer) const;
    std::string ToJson(spdlog::logger& log) const;

    // A saved list is outside input: an entry that is not a request is
    // skipped with a log line and the rest kept; a try count below 0 or past
    // the 32-bit range is clamped. None, logged, when the text is no list.
    static std::optional<QueueData> Parse(std::string_view text, spdlog::logger& log);
};

}  // namespace VelmoraSDK

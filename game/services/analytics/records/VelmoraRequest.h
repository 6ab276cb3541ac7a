#pragma once

#include <spdlog/logger.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VelmoraSDK {

class RecordWriter;

// One request to the analytics service: where it goes, the record's JSON text
// and its attempts so far. The unit the core queues, sends and saves.
struct VelmoraRequest {
    std::string url;
    std::string data;
    std::int32_t tryCount = 0;
    std::int64_t lastTryTS = 0;  // milliseconds since the epoch
    // Its place in the analytics outbox, 0 for none. Never saved: only the
    // native part's failure reports carry it.
    std::int64_t outboxId = 0;

    void WriteMembers(RecordWriter& writer) const;
    std::string ToJson(spdlog::logger& log) const;

    // A request object {url, data, tryCount, lastTryTS, outboxId}; the
    // numbers may be absent (0). None, with the reason in `error`, for anything else.
    static std::optional<VelmoraRequest> FromJson(const nlohmann::json& object, std::string& error);
    // The same from JSON text; never throws.
    static std::optional<VelmoraRequest> Parse(std::string_view text, std::string& error);
};

}  // namespace VelmoraSDK

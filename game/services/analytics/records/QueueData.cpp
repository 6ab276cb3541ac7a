/*
 * Saves unsent requests as one JSON document and reads them back. Writing puts each request's
 * members into the list through one shared `RecordWriter`, so entries are nested objects, not
 * quoted text. Reading judges the list as a whole first, then each entry by itself, its try count
 * clamped in place before `VelmoraRequest::FromJson` sees it.
 */
#include "game/services/analytics/records/QueueData.h"

#include "engine/ParseJson.h"
#include "game/services/analytics/records/RecordWriter.h"

#include <cstdint>
#include <limits>

namespace VelmoraSDK {

namespace {

// A count from a hand-edited or damaged file; 2 to the power of it must stay defined.
void ClampTryCount(nlohmann::json& entry) {
    if (!entry.is_object()) return;
    auto found = entry.find("tryCount");
    if (found == entry.end() || !found->is_number()) return;
    constexpr double kMost = std::numeric_limits<std::int32_t>::max();
    // A double holds any 32-bit count exactly and takes in far larger ones too: 3000000000 becomes
    // 2147483647, which the range check in `VelmoraRequest::FromJson` accepts, and -4 becomes 0. A
    // fraction such as 2.5 is left alone, and its entry is then skipped.
    const double count = found->get<double>();
    if (count < 0)
        *found = 0;
    else if (count > kMost)
        *found = std::numeric_limits<std::int32_t>::max();
}

}  // namespace

void QueueData::WriteMembers(RecordWriter& writer) const {
    writer.StartArray("queue");
    for (const VelmoraRequest& request : queue) {
        writer.StartObject();
        request.WriteMembers(writer);
        writer.EndObject();
    }
    writer.EndArray();
}

std::string QueueData::ToJson(spdlog::logger& log) const { return WriteJson(*this, log); }

std::optional<QueueData> QueueData::Parse(std::string_view text, spdlog::logger& log) {
    engine::ParsedJson parsed = engine::ParseJson(text);
    if (!parsed.document) {
        log.error("the saved request list is not read: {}", parsed.errorWithoutText);
        return std::nullopt;
    }
    auto list =
        parsed.document->is_object() ? parsed.document->find("queue") : parsed.document->end();
    if (!parsed.document->is_object() || list == parsed.document->end() || !list->is_array()) {
        log.error("the saved request list is not read: it holds no \"queue\" list");
        return std::nullopt;
    }
    // From here on an empty list is a valid result: it gives an empty queue, not `nullopt`.
    QueueData data;
    for (std::size_t i = 0; i < list->size(); ++i) {
        nlohmann::json& entry = (*list)[i];
        ClampTryCount(entry);
        std::string error;
        if (auto request = VelmoraRequest::FromJson(entry, error)) {
            data.queue.push_back(std::move(*request));
        } else {
            log.error("saved request {} is skipped: {}", i, error);
        }
    }
    return data;
}

}  // namespace VelmoraSDK

/*
 * Converts one queued request to and from JSON. `Parse` turns text into a document and passes it
 * to `FromJson`, which fills a fresh request member by member and stops at the first failure,
 * leaving the reason in `error`. The address and data must be there as texts; the three numbers
 * may be missing but, if present, must be whole and fit their member.
 */
#include "game/services/analytics/records/VelmoraRequest.h"

#include "engine/ParseJson.h"
#include "game/services/analytics/records/RecordWriter.h"

#include <utility>

namespace VelmoraSDK {

namespace {

bool ReadText(const nlohmann::json& object, const char* name, std::string& out,
              std::string& error) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        error = std::string("the request's \"") + name + "\" is missing or not a text";
        return false;
    }
    out = found->get<std::string>();
    return true;
}

template <class T, class Stored>
bool Fit(const nlohmann::json& value, T& out) {
    const Stored stored = value.get<Stored>();
    if (!std::in_range<T>(stored)) return false;
    out = static_cast<T>(stored);
    return true;
}

template <class T>
bool ReadCount(const nlohmann::json& object, const char* name, T& out, std::string& error) {
    auto found = object.find(name);
    if (found == object.end()) return true;
    // The unsigned test comes first because `is_number_integer` is true for unsigned values too,
    // and reading one above the signed 64-bit range as signed would wrap it. A `tryCount` of
    // 3000000000 takes the first branch, doesn't fit 32 bits and is refused; 2.0 is stored as a
    // float and is refused as well.
    const bool read = found->is_number_unsigned()  ? Fit<T, std::uint64_t>(*found, out)
                      : found->is_number_integer() ? Fit<T, std::int64_t>(*found, out)
                                                   : false;
    if (!read) error = std::string("the request's \"") + name + "\" is not a whole number in range";
    return read;
}

}  // namespace

// `data` is JSON text already and goes in as a string, so its quotes are escaped. `outboxId` is
// not written, so a request read back from this text has 0.
void VelmoraRequest::WriteMembers(RecordWriter& writer) const {
    writer.Text("url", url);
    writer.Text("data", data);
    writer.Int("tryCount", tryCount);
    writer.Int64("lastTryTS", lastTryTS);
}

std::string VelmoraRequest::ToJson(spdlog::logger& log) const { return WriteJson(*this, log); }

std::optional<VelmoraRequest> VelmoraRequest::FromJson(const nlohmann::json& object,
                                                       std::string& error) {
    if (!object.is_object()) {
        error = "the request is not a JSON object";
        return std::nullopt;
    }
    VelmoraRequest request;
    if (!ReadText(object, "url", request.url, error) ||
        !ReadText(object, "data", request.data, error) ||
        !ReadCount(object, "tryCount", request.tryCount, error) ||
        !ReadCount(object, "lastTryTS", request.lastTryTS, error) ||
        !ReadCount(object, "outboxId", request.outboxId, error)) {
        return std::nullopt;
    }
    return request;
}

std::optional<VelmoraRequest> VelmoraRequest::Parse(std::string_view text, std::string& error) {
    engine::ParsedJson parsed = engine::ParseJson(text);
    if (!parsed.document) {
        error = parsed.error;
        return std::nullopt;
    }
    return FromJson(*parsed.document, error);
}

}  // namespace VelmoraSDK

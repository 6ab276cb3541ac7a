/*
 * Copies a JSON record's members into a request through two helpers that check the kind before
 * converting, so a missing or mistyped member gives an empty optional, not an exception.
 */
#include "server/RecordFields.h"

namespace server {

namespace {

std::optional<std::string> TextOf(const nlohmann::json& record, const char* name) {
    const auto member = record.find(name);
    if (member == record.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

std::optional<std::int64_t> WholeNumberOf(const nlohmann::json& record, const char* name) {
    const auto member = record.find(name);
    // Holds for signed and unsigned integers; 3.0 is parsed as a float and refused.
    if (member == record.end() || !member->is_number_integer()) return std::nullopt;
    return member->get<std::int64_t>();
}

}  // namespace

void ReadRecordFields(const nlohmann::json& record, AcceptedRequest& request) {
    if (!record.is_object()) return;
    request.type = TextOf(record, "type");
    request.order = WholeNumberOf(record, "order");
    request.level = WholeNumberOf(record, "level");
    request.install = TextOf(record, "idfv");
    // TextOf lets "" through.
    if (request.install && request.install->empty()) request.install.reset();
    request.session = WholeNumberOf(record, "session_id");
}

}  // namespace server

/*
 * Wraps a record's JSON text with the current session and signs the result.
 */
#include "game/services/analytics/records/VelmoraData.h"

#include "game/services/analytics/records/RecordWriter.h"
#include "platform/HmacSha256.h"

namespace VelmoraSDK {

void VelmoraData::WriteMembers(RecordWriter& writer) const {
    writer.Text("data", data);
    writer.Int64("current_session_id", current_session_id);
}

std::string VelmoraData::ToJson(spdlog::logger& log) const { return WriteJson(*this, log); }

SignedBody SignEnvelope(std::string_view data, std::int64_t currentSession, std::string_view secret,
                        spdlog::logger& log) {
    SignedBody signedBody;
    signedBody.body = VelmoraData{std::string(data), currentSession}.ToJson(log);
    // The signature covers the finished body, after any bad UTF-8 was mended, so the body must be
    // posted byte for byte; even one added space would no longer match.
    signedBody.authorization = platform::HmacSha256(secret, signedBody.body);
    return signedBody;
}

}  // namespace VelmoraSDK

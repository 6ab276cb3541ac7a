#pragma once

#include <spdlog/logger.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace VelmoraSDK {

class RecordWriter;

// The body actually sent: a record's JSON text and the session current at
// sending time.
struct VelmoraData {
    std::string data;
    std::int64_t current_session_id = 0;

    void WriteMembers(RecordWriter& writer) const;
    std::string ToJson(spdlog::logger& log) const;
};

// A body ready to post and the value of its "Authorization" header.
struct SignedBody {
    std::string body;
    std::string authorization;
};

// The envelope of `data` written as the body, and its signature: HMAC-SHA256
// of the body's bytes keyed with the game's secret, as 64 lowercase hex digits.
SignedBody SignEnvelope(std::string_view data, std::int64_t currentSession, std::string_view secret,
                        spdlog::logger& log);

}  // namespace VelmoraSDK

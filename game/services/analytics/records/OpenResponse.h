#pragma once

#include "game/services/analytics/records/BaseData.h"
#include "game/services/analytics/records/InternalConfig.h"
#include "game/state/AdConfig.h"

#include <spdlog/logger.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VelmoraSDK {

// What one consent option opens: a page of text or an address.
struct GDPROptionDetailModel {
    std::string action;
    std::string data;
};

// The remote settings document a start without any other uses.
inline constexpr std::string_view kEmptyRemoteConfig =
    R"({"tag":"NO_TAG","data":{"keys":[],"values":[]}})";

// How much of an answer goes into the records, so that none outgrows the
// service's 1 MiB body. Quoted in the record and again in the envelope, a byte
// of a text takes up to seven: every header's user id, user tag
// (kMaxUserTagBytes) and mirror data stay under 140 KiB of a body that way.
// The open request adds the hash; open_request adds the answer's own JSON
// text, whose bytes take up to four, and stays under 910 KiB.
inline constexpr std::size_t kMaxUserIdBytes = 1024;
inline constexpr std::size_t kMaxHashBytes = 1024;
inline constexpr std::size_t kMaxMirrorPairs = 64;
inline constexpr std::size_t kMaxMirrorDataBytes = 16 * 1024;  // keys and values together
inline constexpr std::size_t kMaxAnswerInRecordBytes = 192 * 1024;

// The service's answer to the open request, and the cached copy of it.
struct OpenResponse {
    std::string user_id;
    bool consent_required = false;
    std::string gdpr_body_text;
    bool consent_status = false;
    std::string gdpr_option_1;
    std::string gdpr_option_2;
    std::string gdpr_option_3;
    GDPROptionDetailModel gdpr_option_1_data;
    GDPROptionDetailModel gdpr_option_2_data;
    GDPROptionDetailModel gdpr_option_3_data;
    std::string remote_config_json = std::string(kEmptyRemoteConfig);
    AdSettings ad_config;
    InternalConfig internal_config;
    std::vector<MirrorDataItem> mirror_data;
    std::string hash;

    // A new answer, its two sections the settings in use.
    static OpenResponse New(const AdSettings& ad, const InternalConfig& internal);
    // An answer read from JSON text over `blank`; a member that is missing or
    // of the wrong type keeps blank's. A user id, hash, user tag or mirror
    // data past their bounds are logged and ignored. None, with `error` (which
    // quotes none of the text), when the text is no JSON object.
    static std::optional<OpenResponse> Parse(std::string_view text, const OpenResponse& blank,
                                             spdlog::logger& log, std::string& error);
    std::string ToJson() const;
    // Its ad and internal sections become the settings in use.
    void ApplySections(AdConfig& ad, InternalConfig& internal) const;
};

}  // namespace VelmoraSDK

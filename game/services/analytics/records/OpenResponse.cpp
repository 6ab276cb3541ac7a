/*
 * Reads the service's open answer, limits the parts that go into records, and writes the answer
 * back as JSON. Parse copies a blank answer and lays the text's members over it, so New can supply
 * the settings in use as the starting point. ToJson uses the member names Parse looks for, so its
 * text can be read back. Parse changes no live settings; that happens only when ApplySections is
 * called on the result.
 */
#include "game/services/analytics/records/OpenResponse.h"

#include "engine/Log.h"
#include "engine/ParseJson.h"
#include "game/state/RemoteConfig.h"

#include <nlohmann/json.hpp>

namespace VelmoraSDK {

namespace {

// Leaves `out` untouched when the member is missing or not a string, null included; this is how
// Parse keeps blank's values.
void ReadText(const nlohmann::json& answer, const char* name, std::string& out) {
    auto found = answer.find(name);
    if (found != answer.end() && found->is_string()) out = found->get<std::string>();
}

void ReadBool(const nlohmann::json& answer, const char* name, bool& out) {
    auto found = answer.find(name);
    if (found != answer.end() && found->is_boolean()) out = found->get<bool>();
}

// Reports sizes only, so the service's text does not reach the log.
void WarnIgnored(spdlog::logger& log, std::string_view what, std::size_t bytes, std::size_t bound) {
    log.warn("the open answer's {} of {} bytes is longer than {}; it is ignored", what, bytes,
             bound);
}

// A text that goes into records: one past `bound` is logged and ignored.
void ReadBoundedText(const nlohmann::json& answer, const char* name, std::size_t bound,
                     std::string& out, spdlog::logger& log) {
    auto found = answer.find(name);
    if (found == answer.end() || !found->is_string()) return;
    const std::string& text = found->get_ref<const std::string&>();
    // The bound counts bytes, not characters, and is inclusive: a user id of 1024 bytes is taken,
    // one of 1025 leaves `out` as it was. The text is dropped whole, never cut short.
    if (text.size() > bound)
        WarnIgnored(log, name, text.size(), bound);
    else
        out = text;
}

// The two texts are read independently, so an object with only "action" still leaves `data` as it
// was.
void ReadDetail(const nlohmann::json& answer, const char* name, GDPROptionDetailModel& out) {
    auto found = answer.find(name);
    if (found == answer.end() || !found->is_object()) return;
    ReadText(*found, "action", out.action);
    ReadText(*found, "data", out.data);
}

// The settings document without a tag longer than kMaxUserTagBytes: the tag
// goes into every record's header, and the document into the open_request
// record. A document that is not one is left for RemoteConfig to refuse.
void DropLongTag(std::string& document, spdlog::logger& log) {
    // The tag is part of the document, so a document this short cannot hold a longer one and need
    // not be parsed.
    if (document.size() <= kMaxUserTagBytes) return;
    engine::ParsedJson parsed = engine::ParseJson(document);
    if (!parsed.document || !parsed.document->is_object()) return;
    auto tag = parsed.document->find("tag");
    if (tag == parsed.document->end() || !tag->is_string()) return;
    // The size is copied out before the erase, which destroys the text it is taken from.
    const std::size_t bytes = tag->get_ref<const std::string&>().size();
    if (bytes <= kMaxUserTagBytes) return;
    WarnIgnored(log, "user tag", bytes, kMaxUserTagBytes);
    parsed.document->erase(tag);
    // Only a document with an overlong tag is written anew; every other one stays byte for byte as
    // it came. The replace handler keeps bytes that are not UTF-8 from making dump throw.
    document = parsed.document->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The pairs in order while they fit the header's share; the rest are ignored.
void ReadMirrorData(const nlohmann::json& list, std::vector<MirrorDataItem>& out,
                    spdlog::logger& log) {
    std::size_t bytes = 0;
    std::size_t ignored = 0;
    for (const auto& item : list) {
        // Entries that are not objects are skipped without being counted as ignored. An object
        // lacking a key or value still makes a pair, with an empty text in that place.
        if (!item.is_object()) continue;
        MirrorDataItem pair;
        ReadText(item, "key", pair.key);
        ReadText(item, "value", pair.value);
        const std::size_t size = pair.key.size() + pair.value.size();
        // Comparing with the room left avoids a sum that could overflow, and `bytes` never passes
        // the bound, so the subtraction cannot wrap. With 16000 of 16384 bytes used, a pair of 500
        // exceeds the remaining 384 and is ignored, yet a later pair of 300 is still taken.
        if (out.size() == kMaxMirrorPairs || size > kMaxMirrorDataBytes - bytes) {
            ++ignored;
            continue;
        }
        bytes += size;
        out.push_back(std::move(pair));
    }
    if (ignored > 0)
        log.warn(
            "the open answer's mirror data: {} pairs are ignored; a record carries at most {} "
            "pairs of {} bytes in all",
            ignored, kMaxMirrorPairs, kMaxMirrorDataBytes);
}

nlohmann::ordered_json DetailJson(const GDPROptionDetailModel& detail) {
    return {{"action", detail.action}, {"data", detail.data}};
}

}  // namespace

// Members other than the two sections keep their defaults, so the settings document is
// kEmptyRemoteConfig.
OpenResponse OpenResponse::New(const AdSettings& ad, const InternalConfig& internal) {
    OpenResponse answer;
    answer.ad_config = ad;
    answer.internal_config = internal;
    return answer;
}

std::optional<OpenResponse> OpenResponse::Parse(std::string_view text, const OpenResponse& blank,
                                                spdlog::logger& log, std::string& error) {
    engine::ParsedJson parsed = engine::ParseJson(text);
    if (!parsed.document || !parsed.document->is_object()) {
        // A text that parses but holds, say, an array gets the fixed message; one that does not
        // parse gets the parser's message without the text. `error` is written only on failure.
        error = parsed.document ? "the answer is not a JSON object" : parsed.errorWithoutText;
        return std::nullopt;
    }
    const nlohmann::json& json = *parsed.document;
    OpenResponse answer = blank;
    ReadBoundedText(json, "user_id", kMaxUserIdBytes, answer.user_id, log);
    ReadBool(json, "consent_required", answer.consent_required);
    ReadText(json, "gdpr_body_text", answer.gdpr_body_text);
    ReadBool(json, "consent_status", answer.consent_status);
    ReadText(json, "gdpr_option_1", answer.gdpr_option_1);
    ReadText(json, "gdpr_option_2", answer.gdpr_option_2);
    ReadText(json, "gdpr_option_3", answer.gdpr_option_3);
    ReadDetail(json, "gdpr_option_1_data", answer.gdpr_option_1_data);
    ReadDetail(json, "gdpr_option_2_data", answer.gdpr_option_2_data);
    ReadDetail(json, "gdpr_option_3_data", answer.gdpr_option_3_data);
    ReadText(json, "remote_config_json", answer.remote_config_json);
    // Has to follow the read above, since it edits the document in place. It also checks blank's
    // document when the answer brings none.
    DropLongTag(answer.remote_config_json, log);
    // No base is passed here, so an object replaces blank's ad section as a whole, whereas the
    // internal section below is laid over blank's.
    if (auto ad = json.find("ad_config"); ad != json.end() && ad->is_object())
        answer.ad_config = AdSettings::FromJson(*ad);
    if (auto internal = json.find("internal_config"); internal != json.end())
        answer.internal_config = InternalConfig::FromJson(*internal, answer.internal_config);
    if (auto mirror = json.find("mirror_data"); mirror != json.end() && mirror->is_array())
        ReadMirrorData(*mirror, answer.mirror_data, log);
    ReadBoundedText(json, "hash", kMaxHashBytes, answer.hash, log);
    return answer;
}

std::string OpenResponse::ToJson() const {
    // Made an array explicitly, so that an empty list is written as [] and not as null, which
    // Parse would not accept as a list.
    nlohmann::ordered_json mirror = nlohmann::ordered_json::array();
    for (const MirrorDataItem& pair : mirror_data)
        mirror.push_back({{"key", pair.key}, {"value", pair.value}});
    const nlohmann::ordered_json json = {
        {"user_id", user_id},
        {"consent_required", consent_required},
        {"gdpr_body_text", gdpr_body_text},
        {"consent_status", consent_status},
        {"gdpr_option_1", gdpr_option_1},
        {"gdpr_option_2", gdpr_option_2},
        {"gdpr_option_3", gdpr_option_3},
        {"gdpr_option_1_data", DetailJson(gdpr_option_1_data)},
        {"gdpr_option_2_data", DetailJson(gdpr_option_2_data)},
        {"gdpr_option_3_data", DetailJson(gdpr_option_3_data)},
        {"remote_config_json", remote_config_json},
        {"ad_config", ad_config.ToJson()},
        {"internal_config", internal_config.ToJson()},
        {"mirror_data", mirror},
        {"hash", hash},
    };
    // Texts from the service that are not UTF-8 still make a cache file.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Both sections are passed on from a const answer, which therefore stays whole and can still be
// written with ToJson afterwards.
void OpenResponse::ApplySections(AdConfig& ad, InternalConfig& internal) const {
    ad.Init(ad_config);
    internal = internal_config;
}

}  // namespace VelmoraSDK

/*
 * Reads the purchase status answer strictly, so a caller gets either a whole result or none.
 */
#include "game/services/analytics/records/IapStatusResponse.h"

#include "engine/ParseJson.h"

namespace VelmoraSDK {

std::optional<IapStatusResponse> IapStatusResponse::Parse(std::string_view body) {
    engine::ParsedJson parsed = engine::ParseJson(body);
    if (!parsed.document || !parsed.document->is_object()) return std::nullopt;
    const nlohmann::json& answer = *parsed.document;
    auto banned = answer.find("is_banned");
    if (banned == answer.end() || !banned->is_boolean()) return std::nullopt;
    IapStatusResponse response;
    response.is_banned = banned->get<bool>();
    // Both texts follow one rule: missing or null leaves the member empty, while another type,
    // such as a number, rejects the whole answer even though is_banned was good.
    for (auto [name, out] :
         {std::pair{"message", &response.message}, std::pair{"link", &response.link}}) {
        auto found = answer.find(name);
        if (found == answer.end() || found->is_null()) continue;
        if (!found->is_string()) return std::nullopt;
        *out = found->get<std::string>();
    }
    return response;
}

}  // namespace VelmoraSDK

/*
 * Reads the settings file into a struct whose initial values stand wherever the file gives nothing
 * usable. A file that does not parse, or is no JSON object, ends the load early. Otherwise each
 * setting goes through one of three local readers, for texts, numbers and tokens, which log what
 * they refuse and leave the field alone, so one bad member does not stop the rest.
 */
#include "game/state/BuildSettings.h"

#include "engine/ParseJson.h"
#include "engine/Quote.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace game {

namespace {
bool IsToken(std::string_view text) {
    // The length test also turns away an empty text, for which all_of alone would be true.
    // "ab12cd" passes; "AB12cd" does not.
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}
}  // namespace

BuildSettings BuildSettings::Load(const std::filesystem::path& file, spdlog::logger& log) {
    BuildSettings settings;
    engine::ParsedJson parsed = engine::ParseJsonFile(file);
    if (!parsed.document) {
        log.error("build settings not loaded: {}; every setting is empty", parsed.error);
        return settings;
    }
    const std::string where = engine::Quote(file.string());
    if (!parsed.document->is_object()) {
        log.error("build settings {} is not a JSON object; every setting is empty", where);
        return settings;
    }
    const nlohmann::json& document = *parsed.document;
    // The required flag only decides whether absence is logged; a member that is present but not a
    // text is logged either way.
    auto text = [&](const char* name, std::string& out, bool required = true) {
        auto found = document.find(name);
        if (found != document.end() && found->is_string())
            out = found->get<std::string>();
        else if (required || found != document.end())
            log.error("build settings {}: \"{}\" is missing or not a text", where, name);
    };
    // The type of the field picks the rule: an int field takes only JSON integers, so 4.0 is
    // refused, while a double field takes 3 as well as 3.5. Both bounds are inclusive.
    auto number = [&](const char* name, auto& out, double least, double most) {
        auto found = document.find(name);
        if (found == document.end()) return;
        using Number = std::remove_reference_t<decltype(out)>;
        const bool kind =
            std::is_integral_v<Number> ? found->is_number_integer() : found->is_number();
        // The range is tested as a double before the value is narrowed. Converted to a 32-bit int
        // first, 4294967300 would become 4 and pass a range of 1 to 64.
        if (kind && found->get<double>() >= least && found->get<double>() <= most) {
            out = found->get<Number>();
            return;
        }
        log.error("build settings {}: \"{}\" is not {} from {} to {}; it stays {}", where, name,
                  std::is_integral_v<Number> ? "a whole number" : "a number", least, most, out);
    };
    auto token = [&](const char* name, std::string& out) {
        auto found = document.find(name);
        if (found == document.end()) return;
        // The kind is tested first because get<std::string> throws on a value that is not a text.
        if (found->is_string() && IsToken(found->get<std::string>())) {
            out = found->get<std::string>();
            return;
        }
        log.error(
            "build settings {}: \"{}\" is not six lowercase letters or digits; it sends "
            "nothing",
            where, name);
    };
    text("pushAppId", settings.pushAppId);
    text("analyticsBaseUrl", settings.analyticsBaseUrl);
    text("termsOfServiceUrl", settings.termsOfServiceUrl, false);
    text("privacyPolicyUrl", settings.privacyPolicyUrl, false);
    text("adAppKey", settings.adAppKey, false);
    number("analyticsConnectTimeoutSeconds", settings.analyticsConnectTimeoutSeconds, 0.001, 600);
    number("analyticsTotalTimeoutSeconds", settings.analyticsTotalTimeoutSeconds, 0.001, 3600);
    number("analyticsTransfersAtOnce", settings.analyticsTransfersAtOnce, 1, 64);
    token("lvl10", settings.lvl10);
    token("lvl20", settings.lvl20);
    token("lvl30", settings.lvl30);
    token("lvl40", settings.lvl40);
    token("lvl50", settings.lvl50);
    return settings;
}

}  // namespace game

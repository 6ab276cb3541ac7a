#include "apps/nearmiss/common/OpenAnswer.h"

#include "engine/ParseJson.h"

#include <nlohmann/json.hpp>

namespace cli {

namespace {

// The consent screen's texts when the answer brings none: each option's
// details on a page of the screen, so that nothing leaves the program.
void AddConsentTexts(nlohmann::json& answer) {
    answer["consent_required"] = true;
    auto text = [&](const std::string& member, nlohmann::json value) {
        if (!answer.contains(member)) answer[member] = std::move(value);
    };
    text("gdpr_body_text",
         "We use your data to run the game, measure it and show ads. Turn on each switch to play.");
    const char* options[] = {"Privacy policy", "Analytics", "Personalised ads"};
    for (int i = 0; i < 3; ++i) {
        const std::string member = "gdpr_option_" + std::to_string(i + 1);
        text(member, options[i]);
        text(member + "_data", {{"action", "OPEN_PAGE"},
                                {"data", std::string(options[i]) + ": what is kept and why."}});
    }
}

}  // namespace

std::variant<std::string, NotADocument> BuildOpenAnswer(std::optional<std::string_view> file,
                                                        bool consent) {
    nlohmann::json answer = nlohmann::json::object();
    if (file) {
        auto settings = ExtractSettingsDocument(*file);
        if (auto* failure = std::get_if<NotADocument>(&settings)) return *failure;
        const SettingsDocument& document = std::get<SettingsDocument>(settings);
        if (!document.inOpenAnswer) {
            answer["remote_config_json"] = document.text;
        } else if (!consent) {
            return std::string(*file);
        } else {
            // It was read once already, so it parses.
            answer = *engine::ParseJson(*file).document;
        }
    }
    if (consent) AddConsentTexts(answer);
    return answer.dump();
}

}  // namespace cli

#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace VelmoraSDK {

// The SDK's own settings from the open answer. The members no behaviour reads
// are carried so that the cached answer keeps them.
struct InternalConfig {
    bool monitoring_enabled = true;
    bool crash_log_enabled = false;
    bool low_memory_logging_enabled = false;
    bool idfa_consent_enabled = false;
    std::int32_t idfa_consent_type = 3;
    std::int32_t idfa_consent_delay = 0;
    std::int32_t idfa_consent_position = 0;
    std::string consent_text_body =
        "To play \"{{name}}\" you must agree to the {{terms}} and {{privacy}} from the developer "
        "of this app.";
    std::string consent_text_action_body = "Press \"{{button}}\" to start playing!";
    std::string consent_text_action_button = "Agree to Terms";
    std::string terms_of_service_text = "Terms and Conditions";
    std::string terms_of_service_url;
    std::string privacy_policy_text = "Privacy Policy";
    std::string privacy_policy_url;
    std::string min_app_version;
    float focus_interval = 300;

    // The world's shared instance, its page addresses from the build settings.
    static InternalConfig& GetInstance();

    // `base` with the section's members over it; a missing or mistyped member keeps base's.
    static InternalConfig FromJson(const nlohmann::json& section, const InternalConfig& base);
    nlohmann::ordered_json ToJson() const;
};

}  // namespace VelmoraSDK

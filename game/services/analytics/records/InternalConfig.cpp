/*
 * Turns the SDK's settings section into an `InternalConfig` and back. One list of names and
 * members drives both directions: `FromJson` visits it to lay matching values over a copy of the
 * base, and `ToJson` visits it to write them out, so a member added there is both read and saved.
 * The shared copy belongs to the current engine's `VelmoraState`.
 */
#include "game/services/analytics/records/InternalConfig.h"

#include "engine/Engine.h"
#include "game/services/analytics/VelmoraState.h"

#include <utility>

namespace VelmoraSDK {

namespace {

// Every member once, for reading and for writing in the same order.
template <class Config, class Visit>
void Members(Config& c, Visit&& visit) {
    visit("monitoring_enabled", c.monitoring_enabled);
    visit("crash_log_enabled", c.crash_log_enabled);
    visit("low_memory_logging_enabled", c.low_memory_logging_enabled);
    visit("idfa_consent_enabled", c.idfa_consent_enabled);
    visit("idfa_consent_type", c.idfa_consent_type);
    visit("idfa_consent_delay", c.idfa_consent_delay);
    visit("idfa_consent_position", c.idfa_consent_position);
    visit("consent_text_body", c.consent_text_body);
    visit("consent_text_action_body", c.consent_text_action_body);
    visit("consent_text_action_button", c.consent_text_action_button);
    visit("terms_of_service_text", c.terms_of_service_text);
    visit("terms_of_service_url", c.terms_of_service_url);
    visit("privacy_policy_text", c.privacy_policy_text);
    visit("privacy_policy_url", c.privacy_policy_url);
    visit("min_app_version", c.min_app_version);
    visit("focus_interval", c.focus_interval);
}

template <class T>
void Read(const nlohmann::json& value, T& out) {
    // `bool` also counts as an integral type, so it must be tested first; in the integer branch a
    // JSON `true` is no number and would be dropped.
    if constexpr (std::is_same_v<T, bool>) {
        if (value.is_boolean()) out = value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (value.is_string()) out = value.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        if (value.is_number_integer() && std::in_range<T>(value.get<std::int64_t>()))
            out = static_cast<T>(value.get<std::int64_t>());
    } else {
        if (value.is_number()) out = value.get<T>();
    }
}

}  // namespace

InternalConfig& InternalConfig::GetInstance() {
    return VelmoraState::Of(engine::Engine::Current()).internalConfig;
}

InternalConfig InternalConfig::FromJson(const nlohmann::json& section, const InternalConfig& base) {
    InternalConfig config = base;
    if (!section.is_object()) return config;
    // The member's own type picks the branch of `Read`: for `idfa_consent_delay`, 5 is taken,
    // while 5.0 (a float to the parser) and "5" leave the base's value.
    Members(config, [&](const char* name, auto& member) {
        auto found = section.find(name);
        if (found != section.end()) Read(*found, member);
    });
    return config;
}

nlohmann::ordered_json InternalConfig::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    Members(*this, [&](const char* name, const auto& member) { out[name] = member; });
    return out;
}

}  // namespace VelmoraSDK

#pragma once

#include "apps/nearmiss/common/SettingsDocument.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cli {

// One remote setting the game reads, as the game will read it.
struct KeyReport {
    std::string key;
    std::string getter;
    nlohmann::json defaultValue;     // null: the call site passes none
    std::optional<std::string> raw;  // none: absent (or null)
    nlohmann::json value;            // null: no text, the reader keeps its own
    bool fallback = false;           // the text did not parse
};

struct RemoteWarning {
    std::optional<std::string> key;
    std::string message;
};

struct RemoteReport {
    std::string tag;
    // A plain {"KEY": "VALUE"} object: the settings document it is read as.
    std::optional<std::string> wrapped;
    std::vector<KeyReport> keys;
    std::vector<RemoteWarning> warnings;

    nlohmann::json ToJson() const;
};

// Reads a settings document, its plain form, or an open answer whose
// "remote_config_json" holds one, with the game's remote store, and reports what the game will
// read and what looks wrong.
std::variant<RemoteReport, NotADocument> CheckRemoteDocument(std::string_view text);

}  // namespace cli

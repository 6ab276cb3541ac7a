#pragma once

#include "game/state/RemoteConfig.h"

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
    std::vector<KeyReport> keys;
    std::vector<RemoteWarning> warnings;

    nlohmann::json ToJson() const;
};

// Why a text is not a settings document.
struct NotADocument {
    std::string message;
};

// The settings document a file holds: the file itself, or the text in an
// open answer's "remote_config_json"; its text, and what the game's store
// makes of it, merged into a fresh one. A document the store refuses as a
// whole is none.
struct SettingsDocument {
    std::string text;
    bool inOpenAnswer = false;
    VelmoraSDK::RemoteConfig store;
    VelmoraSDK::RemoteMerge merge;
};
std::variant<SettingsDocument, NotADocument> ExtractSettingsDocument(std::string_view text);

// Reads a settings document, or an open answer whose "remote_config_json"
// holds one, with the game's remote store, and reports what the game will
// read and what looks wrong.
std::variant<RemoteReport, NotADocument> CheckRemoteDocument(std::string_view text);

}  // namespace cli

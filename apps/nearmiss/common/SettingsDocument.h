#pragma once

#include "game/state/RemoteConfig.h"

#include <string>
#include <string_view>
#include <variant>

namespace cli {

// Why a text is not a settings document.
struct NotADocument {
    std::string message;
};

// The settings document a file holds: the file itself, the text in an open
// answer's "remote_config_json", or the plain form {"KEY": "VALUE", ...}
// (an object with no "tag", "data" or open answer's member) wrapped into
// one; its text, and what the game's store makes of it, merged into a fresh
// one. A document the store refuses as a whole is none.
struct SettingsDocument {
    std::string text;
    bool inOpenAnswer = false;
    bool plainForm = false;
    VelmoraSDK::RemoteConfig store;
    VelmoraSDK::RemoteMerge merge;
};
std::variant<SettingsDocument, NotADocument> ExtractSettingsDocument(std::string_view text);

}  // namespace cli

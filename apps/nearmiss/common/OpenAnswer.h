#pragma once

#include "apps/nearmiss/common/SettingsDocument.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace cli {

// What the embedded service answers to the open request: the open answer a
// file held as it is, a plain settings document wrapped into one, or with no
// file an empty answer; with `consent`, one that asks for the player's
// consent and gives the screen its texts where the answer has none.
std::variant<std::string, NotADocument> BuildOpenAnswer(std::optional<std::string_view> file,
                                                        bool consent);

}  // namespace cli

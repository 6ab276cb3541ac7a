#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

// Every stretch between two separators is a piece, empty ones included; no
// piece is trimmed. An empty text is one empty piece.
std::vector<std::string> SplitKeepingEmpty(std::string_view text, char separator);

}  // namespace game

/*
 * Cuts a text at each separator by shrinking a view from the front.
 */
#include "game/state/TextSplit.h"

namespace game {

std::vector<std::string> SplitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (;;) {
        std::size_t at = text.find(separator);
        pieces.emplace_back(text.substr(0, at));
        // Must come before the next step: npos + 1 wraps to 0, and the loop would never end.
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

}  // namespace game

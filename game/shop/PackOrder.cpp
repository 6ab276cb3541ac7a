/*
 * Parses the shop's pack order text and reads the active pack number. ReadPackOrder walks the text
 * once, entry by entry, and collects problems rather than failing, so that a caller can report
 * them all. Only an entry that is no integer ends the walk early. For example, "0*3*9" gives carNo
 * 0, 3, 0 with only position 1 shown, and one problem for the 9.
 */
#include "game/shop/PackOrder.h"

#include "engine/Quote.h"
#include "game/state/ProgressKeys.h"
#include "platform/SavedVariables.h"

#include <spdlog/logger.h>

#include <algorithm>

namespace game {

PackOrder ReadPackOrder(std::string_view text, const platform::Culture& culture,
                        std::optional<std::size_t> nodeCount) {
    PackOrder order;
    // Counted, not split: a long text costs nothing past the positions the shop has.
    const std::size_t count = order.entries =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '*')) + 1;
    // Bounds the loop to the size of carNo and shown.
    const std::size_t read = std::min<std::size_t>(count, kPackOrderCapacity);
    if (count > read)
        order.problems.push_back("has " + std::to_string(count) +
                                 " entries, more than the shop's " +
                                 std::to_string(kPackOrderCapacity) + " positions");
    if (nodeCount && count > *nodeCount)
        order.problems.push_back("has " + std::to_string(count) +
                                 " entries, more than the shop's " + std::to_string(*nodeCount) +
                                 " nodes: those from position " + std::to_string(*nodeCount) +
                                 " on are not shown");
    for (std::size_t i = 0; i < read; ++i) {
        const std::size_t at = text.find('*');
        const std::string_view entry = text.substr(0, at);
        // The last entry has no "*" after it, so the rest of the text is dropped whole.
        text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
        const std::string where = "entry " + std::to_string(i) + " " + engine::Quote(entry);
        const auto pack = culture.ParseInt(entry);
        if (!pack) {
            order.problems.push_back(
                where +
                " is not a decimal integer: the shop stops reading there and relabels no "
                "pack");
            // Withdraws the positions already marked. packNo is set only after the loop, so it
            // stays 0 here.
            order.shown.fill(false);
            return order;
        }
        if (IsPackNumber(*pack)) order.carNo[i] = *pack;
        // Position 0 is checked by its own rule and never marked as shown.
        if (i == 0) {
            if (!IsPackNumber(*pack))
                order.problems.push_back(where + " is not a pack number from 0 to 8");
            else if (*pack != 0)
                order.problems.push_back(where +
                                         " is not the starting pack 0: node 0 keeps the scene's "
                                         "pack, but the shop passes pack " +
                                         std::to_string(*pack) + " for it");
        } else if (!IsClaimablePack(*pack)) {
            order.problems.push_back(where + " is not a pack number from 1 to 8");
        } else {
            // An entry past the last node keeps its pack in carNo but is not shown.
            order.shown[i] = !nodeCount || i < *nodeCount;
        }
    }
    order.packNo = static_cast<int>(read);
    return order;
}

// Turns the exception into none, so callers can compare the result with a pack number directly.
std::optional<int> ReadActivePack(const platform::SavedVariables& saved, spdlog::logger& log) {
    try {
        return saved.ReadIntText(keys::kActivePack);
    } catch (const platform::SavedVariableError& e) {
        log.error("{}; no pack counts as in use", e.what());
        return std::nullopt;
    }
}

}  // namespace game

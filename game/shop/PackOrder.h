#pragma once

#include "platform/Culture.h"

#include <spdlog/fwd.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SavedVariables;
}

namespace game {

// Shop positions the order table ("skinPackReorderv1.7") can hold.
inline constexpr int kPackOrderCapacity = 30;
// Car packs 0 to 8; pack 0 is the starting pack.
inline constexpr int kPackCount = 9;

constexpr bool IsPackNumber(int pack) { return pack >= 0 && pack < kPackCount; }
// Packs 1 to 8: the starting pack is owned from the start.
constexpr bool IsClaimablePack(int pack) { return pack >= 1 && pack < kPackCount; }

// The shop's order text as the shop reads it: decimal pack numbers split at
// "*", one per shop position, position 0 first.
struct PackOrder {
    // The pack number at each shop position; 0 where the text has none, and
    // where its entry is no pack number at all, so nothing passes a pack the
    // game does not have.
    std::array<int, kPackOrderCapacity> carNo{};
    // Entries in the text, past the capacity too.
    std::size_t entries = 0;
    // Entries read, at most the capacity; 0 when an entry is not a decimal
    // integer (the entries before it still stand in carNo).
    int packNo = 0;
    // Positions 1 and above whose node the shop relabels: read, a pack from 1
    // to 8, and with a node to show it on.
    std::array<bool, kPackOrderCapacity> shown{};
    // What breaks the text's rules, in text order, each in the words of
    // `nearmiss remote` (without the key).
    std::vector<std::string> problems;

    bool Shows(int position) const {
        return position >= 0 && position < kPackOrderCapacity &&
               shown[static_cast<std::size_t>(position)];
    }
};

// Reads an order text in the given (device) culture. With a node count, the
// entries that have no node are problems as well.
PackOrder ReadPackOrder(std::string_view text, const platform::Culture& culture,
                        std::optional<std::size_t> nodeCount = std::nullopt);

// "ActivePack" read as integer text, or none (logged) when it holds no whole number.
std::optional<int> ReadActivePack(const platform::SavedVariables& saved, spdlog::logger& log);

}  // namespace game

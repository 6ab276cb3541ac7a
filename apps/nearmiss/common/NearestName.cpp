/*
 * Suggests the name a mistyped word was meant to be. Each candidate is scored by an edit distance
 * table, and the closest one within a limit set by the typed length wins.
 */
#include "apps/nearmiss/common/NearestName.h"

#include <algorithm>
#include <cstddef>

namespace cli {

std::size_t EditDistance(std::string_view a, std::string_view b) {
    const std::size_t width = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * width);
    // Cell (i, j) holds the fewest slips between the first i letters of a and the first j of b.
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * width + j]; };
    for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
    for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + change});
            // For "ab" and "ba", changes alone cost 2, while the swap costs at(0, 0) + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(a.size(), b.size());
}

std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
    std::optional<std::string> nearest;
    // Integer division allows no slips for up to two letters, one for three to five, and two from
    // six on.
    std::size_t fewest = std::min<std::size_t>(2, typed.size() / 3);
    for (const std::string& name : names) {
        const std::size_t slips = EditDistance(typed, name);
        // The first match may equal the limit, but a later one must beat it, so a tie keeps the
        // earlier name.
        if (slips <= fewest && (!nearest || slips < fewest)) {
            nearest = name;
            fewest = slips;
        }
    }
    return nearest;
}

}  // namespace cli

/*
 * Decides which profile each simulated player gets. ParseProfiles reads the shares, Apportion
 * turns them into whole player counts, and AssignProfiles spreads those counts over the player
 * indices, so they are called in that order.
 */
#include "apps/nearmiss/simulate/ProfileShares.h"

#include "apps/nearmiss/common/ArgumentChecks.h"
#include "engine/Quote.h"

#include <algorithm>
#include <random>
#include <utility>

namespace cli {

std::optional<std::vector<ProfileShare>> ParseProfiles(std::string_view text, std::string& error) {
    std::vector<ProfileShare> shares;
    while (true) {
        // Without a comma, find gives npos and the item is the rest of the text. A trailing comma
        // leaves an empty item, which is refused below for having no colon.
        const std::string_view item = text.substr(0, text.find(','));
        const auto colon = item.find(':');
        const std::optional<long long> share =
            colon == std::string_view::npos ? std::nullopt : WholeNumber(item.substr(colon + 1));
        if (colon == 0 || !share || *share < 1 || *share > kMaxShare) {
            error = "--profiles: " + engine::Quote(std::string(item)) +
                    " is not NAME:SHARE with a whole share above 0";
            return std::nullopt;
        }
        const std::string name(item.substr(0, colon));
        for (const ProfileShare& seen : shares) {
            if (seen.name == name) {
                error = "--profiles: " + engine::Quote(name) + " is named twice";
                return std::nullopt;
            }
        }
        shares.push_back({name, static_cast<int>(*share), 0, {}});
        if (item.size() == text.size()) break;
        text.remove_prefix(item.size() + 1);
    }
    return shares;
}

// Needs at least one share above 0, or the division has no total. With shares 70 and 30 and 5
// players, the exact parts are 3.5 and 1.5: 3 and 1 are given, the remainders tie at 50, and the
// earlier profile gets the fifth player.
void Apportion(std::vector<ProfileShare>& shares, int players) {
    long long total = 0;
    for (const ProfileShare& s : shares) total += s.share;
    std::vector<std::pair<long long, std::size_t>> remainders;
    int given = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const long long exact = static_cast<long long>(shares[i].share) * players;
        shares[i].players = static_cast<int>(exact / total);
        given += shares[i].players;
        remainders.emplace_back(exact % total, i);
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Rounding down loses less than one player per profile, so `k` stays within the list.
    for (std::size_t k = 0; given < players; ++k, ++given) ++shares[remainders[k].second].players;
}

std::vector<int> AssignProfiles(const std::vector<ProfileShare>& shares, std::uint64_t seed) {
    std::vector<int> profile;
    for (std::size_t i = 0; i < shares.size(); ++i)
        profile.insert(profile.end(), static_cast<std::size_t>(shares[i].players),
                       static_cast<int>(i));
    // A Fisher-Yates shuffle. The generator's sequence is fixed by the standard, while that of
    // uniform_int_distribution is not, so the plain modulo gives the same order for a seed
    // everywhere.
    std::mt19937_64 draw(seed);
    for (std::size_t i = profile.size(); i > 1; --i)
        std::swap(profile[i - 1], profile[static_cast<std::size_t>(draw() % i)]);
    return profile;
}

}  // namespace cli

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The largest share a profile can have.
inline constexpr int kMaxShare = 1'000'000;

struct ProfileShare {
    std::string name;
    int share = 0;
    int players = 0;
    // SHA-256 of the profile's values, which a part carries.
    std::string digest;
};

// Each profile's players by its share, the remainders to the largest
// fractions (the earlier on a tie).
void Apportion(std::vector<ProfileShare>& shares, int players);

// Which profile each player has: the counts shuffled by the run's seed, so
// that a slice of the players has them in their shares.
std::vector<int> AssignProfiles(const std::vector<ProfileShare>& shares, std::uint64_t seed);

// "casual:70,perfect:30": each name once, each share a whole number from 1
// to kMaxShare, as --profiles gives them; none, with `error`, otherwise.
std::optional<std::vector<ProfileShare>> ParseProfiles(std::string_view text, std::string& error);

}  // namespace cli

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The slips that make `a` into `b`: a letter left out, added or changed, or
// two neighbours swapped, each one.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The one of `names` that `typed` most likely misspells (a letter left out,
// added or changed, or two swapped: at most two such slips, and one for
// every three letters typed), or none.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names);

}  // namespace cli

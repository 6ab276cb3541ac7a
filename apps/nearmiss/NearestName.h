#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The one of `names` that `typed` most likely misspells (a letter left out,
// added or changed, or two swapped: at most two such slips, and one for
// every three letters typed), or none.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names);

}  // namespace cli

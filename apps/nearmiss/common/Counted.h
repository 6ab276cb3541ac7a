#pragma once

#include <string>
#include <string_view>

namespace cli {

// "1 level" or "3 levels": the count and the noun that goes with it.
std::string Counted(long long count, std::string_view one, std::string_view many);

}  // namespace cli

/*
 * Joins a number and its noun, with the plural for everything but 1, zero included.
 */
#include "apps/nearmiss/common/Counted.h"

namespace cli {

std::string Counted(long long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace cli

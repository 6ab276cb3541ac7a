#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A 64-bit key for finding a text among many without indexing the text
// itself, read eight bytes at a time: several times quicker than FNV-1a on a
// record, and the same in every build and every run, so that stored keys keep
// finding their texts. Chain calls, passing the last result as `seed`, to key
// several texts together.
std::uint64_t WordHash(std::string_view text, std::uint64_t seed = 0);

}  // namespace platform

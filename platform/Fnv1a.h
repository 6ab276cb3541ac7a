#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// FNV-1a, 64 bits: a key for finding a text among many without indexing the
// text itself, the same in every build and every run. Chain calls, passing
// the last result as `hash`, to key several texts together.
constexpr std::uint64_t kFnv1aOffset = 14695981039346656037ull;
constexpr std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = kFnv1aOffset) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace platform

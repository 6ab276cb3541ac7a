#include "platform/WordHash.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint64_t kOdd = 0x9e3779b97f4a7c15ull;

std::uint64_t Step(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kOdd;
    return hash ^ (hash >> 29);
}

// Spreads every bit of the last word over the whole key.
std::uint64_t Finish(std::uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}

}  // namespace

std::uint64_t WordHash(std::string_view text, std::uint64_t seed) {
    std::uint64_t hash = Step(seed ^ kOdd, text.size());
    const char* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        // Words are read as a little-endian machine reads them, on every machine.
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        hash = Step(hash, word);
    }
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < left; ++i)
        tail |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
    return Finish(Step(hash, tail));
}

}  // namespace platform

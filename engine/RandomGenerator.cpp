/*
 * Turns the raw 32-bit draws of one shared engine into bounded integers and floats. Each draw
 * advances the engine, so the order of calls decides what a seeded run produces.
 */
#include "engine/RandomGenerator.h"

#include <limits>
#include <utility>

namespace engine {

// The limit is a multiple of bound: for 10 it is 4294967290, and the few draws from there up are
// repeated. The bound must not be 0; Range returns early for empty ranges.
std::uint32_t RandomGenerator::Below(std::uint32_t bound) {
    // Rejection keeps every value equally likely.
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() -
                                std::numeric_limits<std::uint32_t>::max() % bound;
    std::uint32_t draw;
    do {
        draw = static_cast<std::uint32_t>(engine_());
    } while (draw >= limit);
    return draw % bound;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The difference is taken in 64 bits because it can exceed int.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(span));
}

float RandomGenerator::Value() {
    // 24 bits fit a float exactly, so both 0 and 1 can be reached.
    constexpr std::uint32_t kSteps = (1u << 24) - 1;
    return static_cast<float>(static_cast<std::uint32_t>(engine_()) >> 8) /
           static_cast<float>(kSteps);
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
    float value = minInclusive + (maxInclusive - minInclusive) * Value();
    // Rounding can carry the sum just past the upper bound.
    return value > maxInclusive ? maxInclusive : value;
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The world's shared random generator; a host seeds it for repeatable runs.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed = 0) : engine_(seed) {}
    void Seed(std::uint32_t seed) { engine_.seed(seed); }

    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [min, max], both bounds included.
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    float Value();

private:
    std::uint32_t Below(std::uint32_t bound);
    std::mt19937 engine_;
};

}  // namespace engine

#pragma once

#include "engine/FieldCodec.h"

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per unit of time) arriving at and leaving the key. An
    // infinite slope on either side of a stretch holds its first key's value
    // until the next key: a step.
    float inTangent = 0;
    float outTangent = 0;
    friend bool operator==(Keyframe, Keyframe) = default;
};

// A value over time given by keys, as designers draw easing curves: cubic
// Hermite between neighbouring keys, flat before the first key and after the
// last. Without keys it is 0 everywhere.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept in time order; of keys at the same time the later one in
    // the list wins from that time on.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> keys_;
};

// Written as a list of {"time", "value", "inTangent", "outTangent"}; tangents
// are optional (0) and may be "Infinity" or "-Infinity", which JSON cannot
// spell as numbers.
template <>
struct FieldCodec<AnimationCurve> {
    static void Read(const nlohmann::json& json, AnimationCurve& out, SceneReadContext& context);
    static void Remap(AnimationCurve&, const RefRemap&) {}
};

}  // namespace engine

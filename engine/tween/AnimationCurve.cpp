/*
 * Evaluates keyed curves and reads them from JSON. Reading checks key after key, throws FieldError
 * at the first bad one, and passes the finished list to the constructor, whose sort gives Evaluate
 * the time order its binary search depends on.
 */
#include "engine/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys that share a time keep their list order and Evaluate starts from the last of
    // them.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // Written as a negation so that a NaN time also ends here.
    if (!(time >= keys_.front().time)) return keys_.front().value;
    // Finds the first key strictly later than `time`, so `span` is above 0. With keys at 0, 1, 1
    // and 2, time 1 runs from the second key at 1 to the key at 2.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& key) { return t < key.time; });
    if (next == keys_.end()) return keys_.back().value;
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Must come before the blend, where an infinite slope times a zero weight would give NaN. The
    // sign makes no difference.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float span = b.time - a.time;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The tangents are slopes per unit of time; over a stretch of `span` they
    // scale by it.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outTangent * span +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * b.inTangent * span;
}

namespace {

float ReadNumber(const nlohmann::json& key, const char* name) {
    auto found = key.find(name);
    if (found == key.end() || !found->is_number())
        throw FieldError(std::string("every key needs a number \"") + name + "\"");
    return found->get<float>();
}

float ReadTangent(const nlohmann::json& key, const char* name) {
    auto found = key.find(name);
    if (found == key.end()) return 0;
    if (found->is_number()) return found->get<float>();
    if (*found == "Infinity") return std::numeric_limits<float>::infinity();
    if (*found == "-Infinity") return -std::numeric_limits<float>::infinity();
    throw FieldError(std::string("\"") + name + "\" is neither a number nor \"Infinity\"");
}

}  // namespace

void FieldCodec<AnimationCurve>::Read(const nlohmann::json& json, AnimationCurve& out,
                                      SceneReadContext&) {
    if (!json.is_array()) throw FieldError("expected a list of keys");
    std::vector<Keyframe> keys;
    keys.reserve(json.size());
    for (const auto& key : json) {
        if (!key.is_object()) throw FieldError("every key is a {\"time\", \"value\"} object");
        keys.push_back({ReadNumber(key, "time"), ReadNumber(key, "value"),
                        ReadTangent(key, "inTangent"), ReadTangent(key, "outTangent")});
    }
    // Assigned only once every key has been read, so a throw leaves `out` as it was.
    out = AnimationCurve(std::move(keys));
}

}  // namespace engine

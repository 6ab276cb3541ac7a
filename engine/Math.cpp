/*
 * Implements the vector and quaternion operations that are too long for the header. Angles go in
 * and out in degrees and are converted to radians for the trigonometric calls. Rotating a vector,
 * Inverse and the angle formulas rely on quaternions having unit length.
 */
#include "engine/Math.h"

#include <algorithm>
#include <numbers>

namespace engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
}  // namespace

Vector3 Vector3::Normalized() const {
    float m = Magnitude();
    // A vector of length 1e-6 or less becomes zero rather than being divided by almost nothing;
    // LookRotation tests for that zero.
    return m > 1e-6f ? *this / m : Zero();
}

Vector3 Vector3::Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The axis may have any length that Normalized accepts. 90 degrees about up gives a half angle of
// 45 and about (0, 0.707, 0, 0.707).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
    return AngleAxis(d.y, Vector3::Up()) * AngleAxis(d.x, Vector3::Right()) *
           AngleAxis(d.z, Vector3::Forward());
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as the same rotation, and the cap keeps rounding above 1
    // from making acos return NaN.
    float dot = std::min(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f);
    return 2.0f * std::acos(dot) * kRadToDeg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; the one nearer to a is the short way.
    if (dot < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa = 1 - t;
    float wb = t;
    // For nearly equal rotations sinAngle approaches zero, so the linear weights above stay in
    // use. Otherwise a 90 degree turn has angle 45, and t = 0.5 gives both weights about 0.541.
    if (dot < 0.9995f) {
        float angle = std::acos(std::min(dot, 1.0f));
        float sinAngle = std::sin(angle);
        wa = std::sin((1 - t) * angle) / sinAngle;
        wb = std::sin(t * angle) / sinAngle;
    }
    Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z,
                 wa * a.w + wb * b.w};
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) return Identity();
    Vector3 r = Vector3::Cross(up, f).Normalized();
    // The cross product vanishes when forward lies along up, so a fixed right axis stands in.
    if (r == Vector3::Zero()) r = Vector3::Right();
    const Vector3 u = Vector3::Cross(f, r);
    // The rotation whose columns are r, u and f.
    const float trace = r.x + u.y + f.z;
    Quaternion q;
    // Each branch takes its square root for a component that is not near zero, so the divisions
    // stay stable. Facing (0, 0, -1) gives r = (-1, 0, 0), u = (0, 1, 0) and trace -1; the u.y
    // branch has s = 4 and yields (0, 1, 0, 0), a half turn about up.
    if (trace > 0) {
        const float s = 0.5f / std::sqrt(trace + 1);
        q = {(u.z - f.y) * s, (f.x - r.z) * s, (r.y - u.x) * s, 0.25f / s};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = 2 * std::sqrt(1 + r.x - u.y - f.z);
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        const float s = 2 * std::sqrt(1 + u.y - r.x - f.z);
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = 2 * std::sqrt(1 + f.z - r.x - u.y);
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q;
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): yaw * pitch * roll.
    float sinPitch = 2.0f * (w * x - y * z);
    // Rounding can push the value just past 1, where asin returns NaN.
    sinPitch = std::clamp(sinPitch, -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
    // asin keeps pitch within 90 degrees of level, so Euler({120, 0, 0}) comes back as the equal
    // rotation (60, 180, 180). A pitch of -30 is returned as 330.
    return {wrap(pitch * kRadToDeg), wrap(yaw * kRadToDeg), wrap(roll * kRadToDeg)};
}

// The product turns by b first and then by a.
Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(Quaternion q, Vector3 v) {
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

}  // namespace engine

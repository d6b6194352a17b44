/*
 * Plain value types for positions, rotations, colours and transforms, plus scalar clamping and
 * blending helpers. Operations return new values, except the compound assignments, which change
 * the vector in place. A transform combines the others: it scales a point componentwise, rotates
 * it with the quaternion, then adds the position. Lengths near zero are caught before normalising
 * divides by them.
 */
#pragma once
// Small value types shared by every engine area: vectors, quaternions, colours.
#include <algorithm>
#include <cmath>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison of each component with no tolerance, so results of different roundings may
    // differ.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float dot(Vec2 o) const { return x * o.x + y * o.y; }
    Vec2 normalized() const {
        float l = length();
        // A vector too short to have a usable direction gives zero instead of dividing by almost
        // nothing; callers cannot count on unit length.
        return l > 1e-9f ? *this / l : Vec2{};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed wherever a Vec3 is expected and lands on z = 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    // Order matters: x cross y gives +z, and swapping the operands flips the sign.
    Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-9f ? *this / l : Vec3{};
    }
    Vec2 xy() const { return {x, y}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).length(); }
    // Moves from `from` towards `to` by at most `maxStep`, never passing `to`.
    static Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
        Vec3 d = to - from;
        float len = d.length();
        // Returning `to` itself makes arrival exact, so callers may compare with ==. The second
        // test prevents a division by zero when the points coincide and maxStep is negative.
        if (len <= maxStep || len < 1e-9f) return to;
        // From (0,0,0) to (10,0,0) with maxStep 3: d / len is (1,0,0), giving (3,0,0).
        return from + d / len * maxStep;
    }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

struct Quat {
    // The default w of 1 makes a fresh value the identity rotation; four zeros would be no
    // rotation at all.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    // Euler angles in degrees; applied z first, then x, then y (the usual game-engine order).
    static Quat Euler(Vec3 deg);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    static Quat AngleAxis(float deg, Vec3 axis);
    Vec3 eulerAngles() const;  // degrees, each in [0, 360)
    // Not commutative: a * b rotates by b first, then by a.
    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const;  // rotate a vector
    // Negating the vector part inverts only a unit quaternion; normalise first if the length may
    // have drifted.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    float dot(const Quat& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    // Same rotation (q and -q are equal rotations).
    bool approx(const Quat& o, float eps = 1e-4f) const {
        // Expects unit quaternions. The dot product is then the cosine of half the angle between
        // them, so the default eps accepts rotations up to about 1.6 degrees apart.
        return std::fabs(std::fabs(dot(o)) - 1) < eps;
    }
    // Unlike approx, this compares components exactly, so q and -q count as different.
    bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    Color withAlpha(float na) const { return {r, g, b, na}; }
    static Color Lerp(Color a, Color b, float t) {
        // Alpha is blended like the other channels, without premultiplying: halfway from White to
        // Clear is (0.5, 0.5, 0.5, 0.5), so the colour darkens as it fades. Fading to withAlpha(0)
        // keeps the hue.
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
};

// A float as an int within [lo, hi]: NaN gives lo, values beyond either end that end (a plain
// cast of a float out of the int range is undefined).
inline int ClampToInt(float v, int lo, int hi) {
    // Written as a negation because every comparison with NaN is false, which sends NaN to lo.
    if (!(v > static_cast<float>(lo))) return lo;
    // Must precede the cast: with hi at the largest 32-bit int, the float rounds up to 2^31, and
    // >= catches that value too.
    if (v >= static_cast<float>(hi)) return hi;
    // The cast truncates towards zero: 2.7 gives 2 and, with a lo of -5, -2.7 gives -2.
    return static_cast<int>(v);
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    // t is not limited to 0..1: Lerp(2, 6, 1.5) gives 8.
    return a + (b - a) * t;
}

// Rigid transform with scale, used for world matrices of the hierarchy.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    // Scale acts along the local axes, so it must come before rotation. With scale (2,1,1), a 90
    // degree turn about z and position (5,0,0), the point (1,0,0) becomes (2,0,0), then (0,2,0),
    // then (5,2,0).
    Vec3 TransformPoint(Vec3 p) const { return position + rotation * p.scaled(scale); }
    Vec3 InverseTransformPoint(Vec3 p) const;
};

}  // namespace eng

/*
 * Builds rotations from angles, turns them back into angles, rotates vectors and undoes a Pose.
 * Euler and eulerAngles share one axis order and must change together, and the vector product
 * expects a unit quaternion.
 */
#include "engine/core/Math.h"

namespace eng {

Quat Quat::AngleAxis(float deg, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Euler(Vec3 deg) {
    // Rotation about z first, then x, then y.
    Quat qx = AngleAxis(deg.x, {1, 0, 0});
    Quat qy = AngleAxis(deg.y, {0, 1, 0});
    Quat qz = AngleAxis(deg.z, {0, 0, 1});
    return (qy * qx * qz).normalized();
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Snaps values just under 360 to 0, so -0.0001 gives 0 and not 359.9999.
    if (a >= 359.9995f) a = 0;
    return a;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    Quat q = normalized();
    float sx = 2 * (q.w * q.x - q.y * q.z);
    sx = std::clamp(sx, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) > 0.99999f) {
        // Near x = 90 or -90 the y and z turns share one axis, so the whole turn goes to y and z
        // is 0.
        ex = std::copysign(90.0f, sx);
        ey = std::atan2(2 * (q.w * q.y - q.x * q.z), 1 - 2 * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sx) * kRad2Deg;
        ey = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = u.cross(v) * 2.0f;
    return v + t * w + u.cross(t);
}

Vec3 Pose::InverseTransformPoint(Vec3 p) const {
    Vec3 local = rotation.inverse() * (p - position);
    // An axis with zero scale has no inverse and gives 0.
    return {scale.x != 0 ? local.x / scale.x : 0, scale.y != 0 ? local.y / scale.y : 0,
            scale.z != 0 ? local.z / scale.z : 0};
}

}  // namespace eng

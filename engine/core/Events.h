#pragma once
// Event payloads handed to component handlers. The physics and interface layers fill them.
#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

class Object;
class Component;

struct ContactPoint {
    Vec3 point;
    Vec3 normal;  // points from the other collider towards this one
};

// A contact or trigger event of either physics world, seen from the receiving component.
struct Collision {
    Object* other = nullptr;  // the other object (never null while delivered)
    Component* otherCollider = nullptr;
    Component* ownCollider = nullptr;
    Vec3 relativeVelocity;
    static constexpr int kMaxPoints = 4;
    std::array<ContactPoint, kMaxPoints> points{};
    int pointCount = 0;

    Object& gameObject() const { return *other; }
    const ContactPoint& contact(int i) const { return points[i]; }
};

enum class PointerButton : uint8_t { Primary };

struct PointerEvent {
    Vec2 screen;                // window pixels
    Vec2 reference;             // canvas reference pixels (1080 x 1920)
    Vec3 world;                 // on the z = 0 plane of the side view
    Object* pressed = nullptr;  // the object that took the press
};

}  // namespace eng

#pragma once
// The 3D physics world: rigid bodies, box/sphere/capsule colliders, contact and trigger events,
// ray casts. Bullet underneath; no library types appear here.
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace eng {

namespace phys {
struct Body3D;
struct Shape3D;
struct World3DImpl;
struct ColliderRecords;
}  // namespace phys

class Rigidbody;
class Collider;

// How AddForce changes the velocity, with dt the fixed step:
// Force dv = F*dt/m, Acceleration dv = F*dt, Impulse dv = F/m, VelocityChange dv = F.
// A force acts in the physics step it was added for only.
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

// Bit flags; the values match the usual engine numbering so scene files may give integers.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & 126);
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// Scene files give constraints as an integer, a member name ("FreezeAll"), names joined by '|'
// or an array of names.
template <>
struct FieldTraits<RigidbodyConstraints> {
    static void load(RigidbodyConstraints& out, const DataValue& v, RefResolver&);
    static void copy(RigidbodyConstraints& dst, const RigidbodyConstraints& src, const RefRemap&) {
        dst = src;
    }
};

// A simulated body. Colliders on its object and on descendants without a body of their own
// move with it. Kinematic bodies follow their transform (moved by code or by a parent); dynamic
// bodies write their pose back to the transform after every physics step.
class Rigidbody : public Component {
public:
    float mass = 1;
    bool useGravity = true;
    float drag = 0;             // linear damping, 1/s
    float angularDrag = 0.05f;  // angular damping, 1/s

    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(Vec3 w);
    Vec3 position() const;
    Quat rotation() const;

    // Ignored by kinematic bodies.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    bool inWorld() const { return impl_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;
    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend struct phys::World3DImpl;
    friend struct phys::ColliderRecords;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vec3 velocity_, angularVelocity_;  // kept while outside the world
    phys::Body3D* impl_ = nullptr;
};

enum class CapsuleDirection : int { X = 0, Y = 1, Z = 2 };

// Base of the 3D colliders. Switch one off and on with setEnabled; `isTrigger` may change at any
// time. A collider with no body on its object or an ancestor is static (it still follows its
// transform when code moves it).
class Collider : public Component {
public:
    bool isTrigger = false;

    // The body this collider moves with (own object or nearest ancestor), if any.
    Rigidbody* attachedRigidbody() const;
    bool inWorld() const { return impl_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;
    static void Reflect(TypeBuilder<Collider>& t);

    enum class Kind : uint8_t { None, Box, Sphere, Capsule };
    virtual Kind kind() const { return Kind::None; }

private:
    friend struct phys::World3DImpl;
    friend struct phys::ColliderRecords;
    phys::Shape3D* impl_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vec3 center;
    Vec3 size{1, 1, 1};
    Kind kind() const override { return Kind::Box; }
    static void Reflect(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    Kind kind() const override { return Kind::Sphere; }
    static void Reflect(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    float height = 2;   // end to end, caps included
    int direction = 1;  // axis: 0 x, 1 y, 2 z
    Kind kind() const override { return Kind::Capsule; }
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Object* object = nullptr;
    Transform* transform = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

constexpr int kAllLayers = ~0;

class Physics {
public:
    // Nearest collider (triggers included) on a layer whose bit is set in `layerMask`. A ray
    // that starts inside a collider does not hit that collider.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                        RaycastHit& out);
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& out,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kAllLayers) {
        return Raycast(origin, direction, maxDistance, layerMask, out);
    }
    static Vec3 gravity();
    static void setGravity(Vec3 g);
};

// The 3D world of the running app (`app.Get<eng::PhysicsWorld3D>()`, created on first use).
// FixedStep steps it; AfterFixedStep delivers the contact and trigger events gathered.
class PhysicsWorld3D : public System {
public:
    // Manifold points closer than this count as touching (flush boxes report none otherwise).
    static constexpr float kContactSkin = 0.01f;

    explicit PhysicsWorld3D(App& app);
    ~PhysicsWorld3D() override;
    void FixedStep(float dt) override;
    void AfterFixedStep() override;

    Vec3 gravity() const;
    void setGravity(Vec3 g);
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit& out);
    int bodyCount() const;
    int colliderCount() const;
    int touchingPairCount() const;

    phys::World3DImpl& impl() { return *impl_; }

private:
    std::unique_ptr<phys::World3DImpl> impl_;
};

}  // namespace eng

#pragma once
// The 2D physics world on the z = 0 plane: bodies, box/circle/polygon/edge colliders, hinge
// joints, contact and trigger events, ray casts. Box2D underneath; no library types appear here.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace eng {

namespace phys {
struct Body2D;
struct Shape2D;
struct Joint2D;
struct World2DImpl;
struct ColliderRecords;
}  // namespace phys

class Rigidbody2D;
class Collider2D;

enum class ForceMode2D : uint8_t { Force, Impulse };
ENG_ENUM_CLASS(RigidbodyType2D, Dynamic, Kinematic, Static)

enum class RigidbodyConstraints2D : int {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// Integer, member name, names joined by '|', or an array of names.
template <>
struct FieldTraits<RigidbodyConstraints2D> {
    static void load(RigidbodyConstraints2D& out, const DataValue& v, RefResolver&);
    static void copy(RigidbodyConstraints2D& dst, const RigidbodyConstraints2D& src,
                     const RefRemap&) {
        dst = src;
    }
};

// A 2D body. Colliders on its object and on descendants without a body of their own belong to
// it. Dynamic bodies write their position (and z rotation) back to the transform after every
// step; kinematic and static ones follow their transform.
class Rigidbody2D : public Component {
public:
    float mass = 1;
    float gravityScale = 1;
    float drag = 0;             // linear damping, 1/s
    float angularDrag = 0.05f;  // angular damping, 1/s

    RigidbodyType2D bodyType() const { return bodyType_; }
    void setBodyType(RigidbodyType2D t);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    void setKinematic(bool on);
    // A body that is not simulated takes part in nothing (no contacts, no rays, no joints).
    bool simulated() const { return simulated_; }
    void setSimulated(bool on);
    RigidbodyConstraints2D constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints2D c);
    bool freezeRotation() const {
        return HasFlag(constraints_, RigidbodyConstraints2D::FreezeRotation);
    }

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second
    void setAngularVelocity(float degPerSecond);
    Vec2 position() const;
    float rotation() const;  // degrees about z

    // Ignored by kinematic and static bodies.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    bool inWorld() const { return impl_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody2D() override;
    static void Reflect(TypeBuilder<Rigidbody2D>& t);

private:
    friend struct phys::World2DImpl;
    friend struct phys::ColliderRecords;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    bool isKinematicField_ = false;  // "isKinematic" in scene files
    bool simulated_ = true;
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
    Vec2 velocity_;
    float angularVelocity_ = 0;
    phys::Body2D* impl_ = nullptr;
};

// Base of the 2D colliders: shapes in the object's local plane, scaled by its transform.
class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset;
    float density = 1;
    float friction = 0.4f;
    float bounciness = 0;

    Rigidbody2D* attachedRigidbody() const;
    bool inWorld() const { return impl_ != nullptr; }
    bool OverlapPoint(Vec2 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Collider2D() override;
    static void Reflect(TypeBuilder<Collider2D>& t);

    enum class Kind : uint8_t { None, Box, Circle, Polygon, Edge };
    virtual Kind kind() const { return Kind::None; }

private:
    friend struct phys::World2DImpl;
    friend struct phys::ColliderRecords;
    phys::Shape2D* impl_ = nullptr;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    Kind kind() const override { return Kind::Box; }
    static void Reflect(TypeBuilder<BoxCollider2D>& t);
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    Kind kind() const override { return Kind::Circle; }
    static void Reflect(TypeBuilder<CircleCollider2D>& t);
};

// A closed outline (any simple polygon; split into convex pieces as needed).
class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    Kind kind() const override { return Kind::Polygon; }
    static void Reflect(TypeBuilder<PolygonCollider2D>& t);
};

// An open line of segments, solid from both sides.
class EdgeCollider2D : public Collider2D {
public:
    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
    float edgeRadius = 0;
    Kind kind() const override { return Kind::Edge; }
    static void Reflect(TypeBuilder<EdgeCollider2D>& t);
};

// Pins its object's body to `connectedBody` (or to a fixed world point when that is empty).
// `anchor` is in the own object's local space, `connectedAnchor` in the connected object's local
// space (world space when there is no connected body). With `autoConfigureConnectedAnchor` the
// connected anchor is computed when the joint is made, so both anchors meet where they are.
class HingeJoint2D : public Component {
public:
    Ref<Rigidbody2D> connectedBody;
    Vec2 anchor;
    Vec2 connectedAnchor;
    bool autoConfigureConnectedAnchor = true;
    bool enableCollision = false;
    bool useLimits = false;
    float lowerAngle = 0;  // degrees
    float upperAngle = 0;  // degrees

    bool isConnected() const;  // the joint exists in the world right now
    // Call after changing fields of a live joint to rebuild it.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    ~HingeJoint2D() override;
    static void Reflect(TypeBuilder<HingeJoint2D>& t);

private:
    friend struct phys::World2DImpl;
    phys::Joint2D* impl_ = nullptr;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Object* object = nullptr;
    Transform* transform = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    float fraction = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    // Nearest collider (triggers included) on a layer whose bit is set in `layerMask`. A ray
    // that starts inside a collider does not hit that collider.
    static bool Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask,
                        RaycastHit2D& out);
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = ~0) {
        RaycastHit2D h;
        Raycast(origin, direction, distance, layerMask, h);
        return h;
    }
    // The first collider (topmost z) containing the point, or null.
    static Collider2D* OverlapPoint(Vec2 point, int layerMask = ~0);
    static Vec2 gravity();
    static void setGravity(Vec2 g);
};

// The 2D world of the running app (`app.Get<eng::PhysicsWorld2D>()`, created on first use).
class PhysicsWorld2D : public System {
public:
    explicit PhysicsWorld2D(App& app);
    ~PhysicsWorld2D() override;
    void FixedStep(float dt) override;
    void AfterFixedStep() override;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    bool Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask, RaycastHit2D& out);
    Collider2D* OverlapPoint(Vec2 point, int layerMask);
    int bodyCount() const;
    int colliderCount() const;
    int touchingPairCount() const;
    // Dynamic bodies in the world, and in `awake` those of them Box2D still simulates.
    int dynamicBodyCount(int* awake = nullptr) const;

    phys::World2DImpl& impl() { return *impl_; }

private:
    std::unique_ptr<phys::World2DImpl> impl_;
};

}  // namespace eng

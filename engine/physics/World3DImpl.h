// Inside the 3D world: the Bullet side of bodies and colliders, shared by the files that keep
// it in step (World3D.cpp), build shapes (World3DShapes.cpp) and answer queries
// (World3DQueries.cpp).
#pragma once

// Deriving from Bullet's shapes emits their inline members here, where GCC 12 misreads one
// of them (btBoxShape::getPlane) as reading an uninitialised vector.
#include "engine/physics/BulletHeaders.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/Contacts.h"
#include "engine/physics/Physics3D.h"
#include "engine/physics/RecordPool.h"

namespace eng {
namespace phys {

inline btVector3 B(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 V(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion B(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat V(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

constexpr int kTagBody = 1, kTagShape = 2;

struct ShapeKey3 {
    bool trigger = false;
    Vec3 center;
    Vec3 size;
    float radius = 0, height = 0;
    int direction = 0;
    bool operator==(const ShapeKey3&) const = default;
};

inline Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Bounds reach this far beyond a shape's faces. A box resting flush on another lies a rounding
// error away from it; the compound of a body tests its children's bounds against the other
// shape's without the broadphase's allowance, so flush pairs would otherwise never be measured.
// Only the bounds grow: the surfaces that collide and that rays hit stay where they are.
constexpr float kBoundsSkin = 0.5f * PhysicsWorld3D::kContactSkin;

// A collision object or rigid body leaves its world before it is deleted.
struct RemoveAndDelete {
    btCollisionWorld* world = nullptr;
    void operator()(btCollisionObject* o) const {
        if (o->getBroadphaseHandle()) world->removeCollisionObject(o);
        std::default_delete<btCollisionObject>()(o);
    }
};
template <class T>
using InWorld = std::unique_ptr<T, RemoveAndDelete>;
template <class T, class... Args>
InWorld<T> MakeInWorld(btCollisionWorld& world, Args&&... args) {
    return InWorld<T>(std::make_unique<T>(std::forward<Args>(args)...).release(), {&world});
}

struct Body3D;

struct Shape3D {
    Collider* comp = nullptr;
    World3DImpl* world = nullptr;
    uint32_t slot = 0;
    size_t index = 0;
    Body3D* body = nullptr;  // the body it moves with
    std::unique_ptr<btCollisionShape> shape;
    InWorld<btCollisionObject> object;  // own object: static collider, or trigger on a body
    btTransform local = btTransform::getIdentity();  // pose in the body's frame
    ShapeKey3 applied;
    Vec3 appliedScale{1, 1, 1};
    bool sized = false;  // appliedScale holds the scale of a build
    uint64_t version = 0;
    // Scaled dimensions for point tests.
    Collider::Kind kind = Collider::Kind::None;
    Vec3 half;
    float radius = 0, halfLine = 0;
    int axis = 1;
};

struct Body3D {
    Rigidbody* comp = nullptr;
    World3DImpl* world = nullptr;
    btCompoundShape compound{true, 4};
    InWorld<btRigidBody> rb;         // after its shape: leaves the world before the compound goes
    std::vector<Shape3D*> solids;    // compound children in order
    std::vector<Shape3D*> triggers;  // own objects that follow the body
    size_t index = 0;
    uint64_t version = 0;
    bool appliedKinematic = false, appliedGravity = true;
    RigidbodyConstraints appliedConstraints = RigidbodyConstraints::None;
    float appliedMass = 1, appliedDrag = 0, appliedAngDrag = 0;
    Vec3 pendingDv, pendingDw, pendingAngularImpulse;
    bool compoundDirty = true;
    btQuaternion stepStartRotation = btQuaternion::getIdentity();
    bool rescale = false;  // shapes to be checked against the scale (let go by code)
    bool added = false;
};

// Bullet's default pools hold 4096 contact records and 4096 pair routines (about 4 MB, all of
// it written at start-up); a level keeps a few dozen, and past its pool Bullet takes from the
// heap.
inline btDefaultCollisionConstructionInfo SmallCollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

struct World3DImpl {
    App& app;
    btDefaultCollisionConfiguration config{SmallCollisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSphereShape placeholder{0.001f};
    ContactBook contacts{false, 1024};
    RecordPool<Body3D> bodies;
    RecordPool<Shape3D> shapes;
    Vec3 gravity{0, -9.81f, 0};

    explicit World3DImpl(App& a);

    ~World3DImpl();

    static btTransform PoseOf(const Transform& tf);

    // ---------------- bodies ----------------

    void addBody(Rigidbody* r);

    void removeBody(Rigidbody* r);

    void rebuildCompound(Body3D& b);

    // Size of the box around a body's solid colliders (their faces, not their grown bounds).
    static btVector3 innerExtent(Body3D& b);

    void addToWorld(Body3D& b);

    void applyGravity(Body3D& b);

    void updateMass(Body3D& b);

    void applySettings(Body3D& b, bool force);

    void syncBody(Body3D& b);

    void writeBack(Body3D& b);

    // ---------------- shapes ----------------

    void addShape(Collider* c);

    // `quietly`: the collider was switched off, its contacts end without events.
    void removeShape(Collider* c, bool quietly = false);

    void detachShape(Shape3D& s);

    void buildShape(Shape3D& s);

    void attachShape(Shape3D* s);

    void rebuildShape(Shape3D& s) { attachShape(&s); }

    void syncShape(Shape3D& s);
    // The scale a shape is built at for its object's scale `now`: the object's, except that a
    // kinematic body's shapes never shrink with it (a character shrinking into a magic hole keeps
    // its footprint, so its floor holds); they take the object's scale again once it is dynamic.
    static Vec3 BuildScale(const Shape3D& s, Vec3 now);
    static bool ScaleStale(const Shape3D& s, Vec3 now) {
        return BuildScale(s, now) != s.appliedScale;
    }
    // Dynamic bodies that ended the step sunk into a static or kinematic collider (a fast landing)
    // are put back on its surface, within the contact skin.
    void liftOutOfFloors();

    // The shape of a collision object; for a body, its compound child `index`.
    Shape3D* shapeOf(const btCollisionObject* o, int index) const;

    btTransform shapeWorld(const Shape3D& s) const;

    bool containsPoint(const Shape3D& s, const btVector3& p) const;

    // ---------------- stepping ----------------

    void step(float dt);

    static Vec3 PointVelocity(const btCollisionObject* o, const btVector3& p);

    void gather();

    // ---------------- rays ----------------

    struct RayQuery : btCollisionWorld::RayResultCallback {
        const World3DImpl* w;
        int mask;
        btVector3 from;
        Shape3D* best = nullptr;
        btVector3 normal;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Shape3D* s = w->shapeOf(r.m_collisionObject, index);
            if (!s) return m_closestHitFraction;
            int layer = s->comp->object().layer() & 31;
            if (!((static_cast<uint32_t>(mask) >> layer) & 1u)) return m_closestHitFraction;
            if (w->containsPoint(*s, from)) return m_closestHitFraction;  // started inside
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = s;
            normal = normalInWorld
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    };

    bool linecast(Vec3 from, Vec3 to, int mask, RaycastHit& out);

    bool raycast(Vec3 origin, Vec3 dir, float maxDistance, int mask, RaycastHit& out);
};

}  // namespace phys
}  // namespace eng

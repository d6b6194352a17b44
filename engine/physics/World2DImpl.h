// Inside the 2D world: the Box2D side of bodies, colliders and joints, shared by the files
// that keep it in step (World2D.cpp), build shapes (World2DShapes.cpp) and answer queries
// (World2DQueries.cpp).
#pragma once

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Contacts.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/RecordPool.h"

namespace eng {
namespace phys {

inline b2Vec2 B(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 V(b2Vec2 v) {
    return {v.x, v.y};
}

// Rotation about z of a transform's rotation, in radians.
inline float ZAngle(const Quat& q) {
    Vec3 r = q * Vec3{1, 0, 0};
    return std::atan2(r.y, r.x);
}

inline float WrapPi(float a) {
    while (a > kPi)
        a -= 2 * kPi;
    while (a < -kPi)
        a += 2 * kPi;
    return a;
}

// Box2D's objects, each destroyed through what made it.
struct DestroyBody {
    void operator()(b2Body* b) const { b->GetWorld()->DestroyBody(b); }
};
struct DestroyFixture {
    void operator()(b2Fixture* f) const { f->GetBody()->DestroyFixture(f); }
};
struct DestroyJoint {
    void operator()(b2Joint* j) const { j->GetBodyA()->GetWorld()->DestroyJoint(j); }
};
using BodyPtr = std::unique_ptr<b2Body, DestroyBody>;
using FixturePtr = std::unique_ptr<b2Fixture, DestroyFixture>;
using JointPtr = std::unique_ptr<b2Joint, DestroyJoint>;

// The data of a collider that its fixtures are built from.
struct ShapeKey {
    bool trigger = false;
    Vec2 offset;
    float density = 0, friction = 0, bounciness = 0;
    Vec2 size;
    float radius = 0;
    size_t pointsHash = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct Body2D;

struct Shape2D {
    Collider2D* comp = nullptr;
    World2DImpl* world = nullptr;
    uint32_t slot = 0;
    Body2D* body = nullptr;    // null: the collider stands on its own static body
    b2Body* holder = nullptr;  // the Box2D body carrying the fixtures
    BodyPtr ownStatic;
    std::vector<FixturePtr> fixtures;  // after ownStatic: destroyed before the body they are on
    ShapeKey applied;
    Vec2 appliedScale;
    Vec2 appliedRelPos;
    float appliedRelAngle = 0;
    uint64_t version = 0;
    size_t index = 0;
};

struct Body2D {
    Rigidbody2D* comp = nullptr;
    World2DImpl* world = nullptr;
    BodyPtr body;
    std::vector<Shape2D*> shapes;
    size_t index = 0;
    uint64_t version = 0;
    float z = 0;
    b2BodyType appliedType = b2_dynamicBody;
    bool appliedSimulated = true;
    RigidbodyConstraints2D appliedConstraints = RigidbodyConstraints2D::None;
    float appliedGravity = 1, appliedMass = 1, appliedDrag = 0, appliedAngDrag = 0;
    Vec2 pendingDv;
    float pendingDw = 0;
    Vec2 prePos;
    b2Vec2 stepFrom{0, 0};        // its centre when the step began (uncross)
    bool swept = false;           // awake and dynamic when the step began
    bool followVelocity = false;  // velocity set this step to reach the transform's pose
    float writtenAngle = 1e30f;   // last z rotation written to the transform, radians
    bool massDirty = true;
};

struct Joint2D {
    HingeJoint2D* comp = nullptr;
    World2DImpl* world = nullptr;
    JointPtr joint;  // null while it waits for its bodies, or when Box2D destroyed it with one
    size_t index = 0;
    // fields the live joint was made from
    Rigidbody2D* ownBody = nullptr;
    Rigidbody2D* connected = nullptr;
    Vec2 anchor, connectedAnchor;
    bool autoConfig = true, collide = false, limits = false;
    float lower = 0, upper = 0;
};

struct World2DImpl : b2DestructionListener {
    App& app;
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* ground = nullptr;
    ContactBook contacts{true, 4096};
    // After the world: destroyed before it, joints first and bodies last (the colliders'
    // fixtures are on the bodies).
    RecordPool<Body2D> bodies;
    RecordPool<Shape2D> shapes;
    RecordPool<Joint2D> joints;
    float lastDt = Time::kFixedDeltaTime;

    explicit World2DImpl(App& a);

    // Box2D's continuous collision is off (its time-of-impact pass cost a third to a half of a
    // pouring frame); sweep() keeps fast bodies from passing through what holds them instead.
    void sweep(Body2D& b, float dt);
    // After the step: a body whose centre crossed a surface anyway (driven by the bodies behind
    // it) is put back on the side it came from.
    void uncross(Body2D& b);

    ~World2DImpl() override;

    void SayGoodbye(b2Joint* j) override;
    void SayGoodbye(b2Fixture*) override {}

    // ---------------- bodies ----------------

    static b2BodyType EffectiveType(const Rigidbody2D& rb);

    void addBody(Rigidbody2D* rb);

    void removeBody(Rigidbody2D* rb);

    void applyMass(Body2D& b);

    // Brings a body's settings in line with its component before a step.
    void syncBody(Body2D& b, float dt);

    void writeBack(Body2D& b);

    // ---------------- shapes ----------------

    void addShape(Collider2D* c);

    // `quietly`: the collider was switched off, its contacts end without events.
    void removeShape(Collider2D* c, bool quietly = false);

    // Takes a collider off the list of the body it is on.
    void leaveBody(Shape2D& s);

    // Puts the collider's fixtures on its body (or on a static body of its own) and builds them.
    void attachShape(Shape2D* s);

    void destroyFixtures(Shape2D& s);

    void relativePose(const Shape2D& s, Vec2& pos, float& angle);

    void buildFixtures(Shape2D& s);

    void checkShapeScale(Shape2D& s);

    void syncShape(Shape2D& s);

    // ---------------- joints ----------------

    void addJoint(HingeJoint2D* h);

    void removeJoint(HingeJoint2D* h);

    bool jointChanged(const Joint2D& j);

    void syncJoint(Joint2D& j);

    // ---------------- stepping ----------------

    void step(float dt);

    static Vec2 PointVelocity(b2Body* b, b2Vec2 p);

    void touchPair(Shape2D* a, Shape2D* b, bool trigger, Vec2 normal, const b2Vec2* pts, int n);

    void gather();

    // Box2D makes no contacts between two non-dynamic bodies; kinematic ones need them.
    void overlapPass();

    struct OverlapQuery : b2QueryCallback {
        World2DImpl* w;
        b2Fixture* fa;
        int32 childA;
        OverlapQuery(World2DImpl* world_, b2Fixture* f, int32 c) : w(world_), fa(f), childA(c) {}
        bool ReportFixture(b2Fixture* fb) override {
            b2Body* ba = fa->GetBody();
            b2Body* bb = fb->GetBody();
            if (ba == bb || !bb->IsEnabled()) return true;
            if (bb->GetType() == b2_dynamicBody) return true;               // Box2D handles those
            if (bb->GetType() == b2_kinematicBody && bb < ba) return true;  // seen from the other
            for (int32 childB = 0; childB < fb->GetShape()->GetChildCount(); ++childB) {
                const b2Transform& xa = ba->GetTransform();
                const b2Transform& xb = bb->GetTransform();
                if (!b2TestOverlap(fa->GetShape(), childA, fb->GetShape(), childB, xa, xb))
                    continue;
                b2DistanceInput in;
                in.proxyA.Set(fa->GetShape(), childA);
                in.proxyB.Set(fb->GetShape(), childB);
                in.transformA = xa;
                in.transformB = xb;
                in.useRadii = false;
                b2SimplexCache cache;
                cache.count = 0;
                b2DistanceOutput out;
                b2Distance(&out, &cache, &in);
                b2Vec2 normal = out.pointA - out.pointB;  // from B towards A
                if (normal.LengthSquared() < 1e-12f)
                    normal = ba->GetWorldCenter() - bb->GetWorldCenter();
                normal.Normalize();
                b2Vec2 point = 0.5f * (out.pointA + out.pointB);
                auto* sa = reinterpret_cast<Shape2D*>(fa->GetUserData().pointer);
                auto* sb = reinterpret_cast<Shape2D*>(fb->GetUserData().pointer);
                bool trigger = fa->IsSensor() || fb->IsSensor();
                if (sa && sb) w->touchPair(sa, sb, trigger, V(normal), &point, trigger ? 0 : 1);
                break;
            }
            return true;
        }
    };

    // ---------------- queries ----------------

    static bool LayerIn(const Shape2D& s, int mask);

    struct RayQuery : b2RayCastCallback {
        int mask;
        b2Vec2 origin;
        Shape2D* best = nullptr;
        b2Vec2 point, normal;
        float fraction = 1;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            auto* s = reinterpret_cast<Shape2D*>(f->GetUserData().pointer);
            if (!s || !LayerIn(*s, mask)) return -1;
            if (f->TestPoint(origin)) return -1;  // rays leave the collider they start in
            best = s;
            point = p;
            normal = n;
            fraction = fr;
            return fr;
        }
    };

    bool raycast(Vec2 origin, Vec2 dir, float distance, int mask, RaycastHit2D& out);

    void fillHit(Shape2D& s, RaycastHit2D& out);

    struct PointQuery : b2QueryCallback {
        b2Vec2 p;
        int mask;
        Shape2D* best = nullptr;
        float bestZ = -1e30f;
        bool ReportFixture(b2Fixture* f) override {
            auto* s = reinterpret_cast<Shape2D*>(f->GetUserData().pointer);
            if (!s || !LayerIn(*s, mask) || !f->GetBody()->IsEnabled() || !f->TestPoint(p))
                return true;
            float z = s->comp->object().transform().position().z;
            if (!best || z > bestZ) {
                best = s;
                bestZ = z;
            }
            return true;
        }
    };

    Collider2D* overlapPoint(Vec2 p, int mask, float* zOut = nullptr);
};

}  // namespace phys
}  // namespace eng

// The 2D world on Box2D: bodies and fixtures kept in step with the components and transforms,
// contact gathering (with an own overlap pass for pairs Box2D never makes), joints, rays.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Picking.h"

namespace eng {
namespace phys {

namespace {

b2Vec2 B(Vec2 v) {
    return {v.x, v.y};
}
Vec2 V(b2Vec2 v) {
    return {v.x, v.y};
}

// Rotation about z of a transform's rotation, in radians.
float ZAngle(const Quat& q) {
    Vec3 r = q * Vec3{1, 0, 0};
    return std::atan2(r.y, r.x);
}

float WrapPi(float a) {
    while (a > kPi)
        a -= 2 * kPi;
    while (a < -kPi)
        a += 2 * kPi;
    return a;
}

size_t HashPoints(const std::vector<Vec2>& pts) {
    size_t h = pts.size() * 0x9e3779b97f4a7c15ull;
    for (const Vec2& p : pts) {
        uint32_t xi, yi;
        std::memcpy(&xi, &p.x, 4);
        std::memcpy(&yi, &p.y, 4);
        h ^= (static_cast<size_t>(xi) * 31 + yi) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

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

ShapeKey KeyOf(const Collider2D& c) {
    ShapeKey k;
    k.trigger = c.isTrigger;
    k.offset = c.offset;
    k.density = c.density;
    k.friction = c.friction;
    k.bounciness = c.bounciness;
    switch (c.kind()) {
        case Collider2D::Kind::Box:
            k.size = static_cast<const BoxCollider2D&>(c).size;
            break;
        case Collider2D::Kind::Circle:
            k.radius = static_cast<const CircleCollider2D&>(c).radius;
            break;
        case Collider2D::Kind::Polygon:
            k.pointsHash = HashPoints(static_cast<const PolygonCollider2D&>(c).points);
            break;
        case Collider2D::Kind::Edge:
            k.pointsHash = HashPoints(static_cast<const EdgeCollider2D&>(c).points);
            k.radius = static_cast<const EdgeCollider2D&>(c).edgeRadius;
            break;
        default:
            break;
    }
    return k;
}

float SignedArea(const b2Vec2* p, size_t n) {
    float a = 0;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2& u = p[i];
        const b2Vec2& w = p[(i + 1) % n];
        a += u.x * w.y - w.x * u.y;
    }
    return a / 2;
}

bool IsConvex(const std::vector<b2Vec2>& p) {
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        b2Vec2 e1 = p[(i + 1) % n] - p[i];
        b2Vec2 e2 = p[(i + 2) % n] - p[(i + 1) % n];
        if (b2Cross(e1, e2) < 0) return false;
    }
    return true;
}

bool InTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return b2Cross(b - a, p - a) >= 0 && b2Cross(c - b, p - b) >= 0 && b2Cross(a - c, p - c) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon.
std::vector<std::array<b2Vec2, 3>> Triangulate(std::vector<b2Vec2> p) {
    std::vector<std::array<b2Vec2, 3>> out;
    size_t guard = 0;
    while (p.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0, n = p.size(); i < n; ++i) {
            b2Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            if (b2Cross(b - a, c - b) <= 0) continue;
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                if (InTriangle(p[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            p.erase(p.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    if (p.size() == 3) out.push_back({p[0], p[1], p[2]});
    return out;
}

// Box2D silently swaps a degenerate outline for a unit box; refuse such outlines first.
bool GoodPolygon(const b2Vec2* v, int n) {
    if (n < 3) return false;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (b2DistanceSquared(v[i], v[j]) < 1e-4f) return false;
    return std::fabs(SignedArea(v, static_cast<size_t>(n))) > 1e-5f;
}

}  // namespace

struct Body2D;

struct Shape2D {
    Collider2D* comp = nullptr;
    World2DImpl* world = nullptr;
    uint32_t slot = 0;
    Body2D* body = nullptr;    // null: the collider stands on its own static body
    b2Body* holder = nullptr;  // the Box2D body carrying the fixtures
    b2Body* ownStatic = nullptr;
    std::vector<b2Fixture*> fixtures;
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
    b2Body* body = nullptr;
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
    bool followVelocity = false;  // velocity set this step to reach the transform's pose
    float writtenAngle = 1e30f;   // last z rotation written to the transform, radians
    bool massDirty = true;
};

struct Joint2D {
    HingeJoint2D* comp = nullptr;
    World2DImpl* world = nullptr;
    b2Joint* joint = nullptr;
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
    std::vector<Body2D*> bodies;
    std::vector<Shape2D*> shapes;
    std::vector<Joint2D*> joints;
    float lastDt = Time::kFixedDeltaTime;

    explicit World2DImpl(App& a) : app(a) {
        world.SetDestructionListener(this);
        b2BodyDef gd;
        ground = world.CreateBody(&gd);
    }

    ~World2DImpl() override {
        contacts.tearDown();
        for (Shape2D* s : shapes) {
            s->comp->impl_ = nullptr;
            delete s;
        }
        for (Body2D* b : bodies) {
            b->comp->impl_ = nullptr;
            delete b;
        }
        for (Joint2D* j : joints) {
            j->comp->impl_ = nullptr;
            delete j;
        }
        world.SetDestructionListener(nullptr);
    }

    void SayGoodbye(b2Joint* j) override {
        auto* jd = reinterpret_cast<Joint2D*>(j->GetUserData().pointer);
        if (jd) jd->joint = nullptr;
    }
    void SayGoodbye(b2Fixture*) override {}

    // ---------------- bodies ----------------

    static b2BodyType EffectiveType(const Rigidbody2D& rb) {
        switch (rb.bodyType()) {
            case RigidbodyType2D::Static:
                return b2_staticBody;
            case RigidbodyType2D::Kinematic:
                return b2_kinematicBody;
            default:
                // A dynamic body frozen in every axis stays put: Box2D holds it as kinematic.
                return rb.constraints() == RigidbodyConstraints2D::FreezeAll ? b2_kinematicBody
                                                                             : b2_dynamicBody;
        }
    }

    void addBody(Rigidbody2D* rb) {
        auto* b = new Body2D;
        b->comp = rb;
        b->world = this;
        Transform& tf = rb->object().transform();
        Vec3 p = tf.position();
        b2BodyDef def;
        def.type = EffectiveType(*rb);
        def.position = {p.x, p.y};
        def.angle = ZAngle(tf.rotation());
        def.enabled = rb->simulated();
        def.fixedRotation = HasFlag(rb->constraints(), RigidbodyConstraints2D::FreezeRotation);
        def.gravityScale = rb->gravityScale;
        def.linearDamping = rb->drag;
        def.angularDamping = rb->angularDrag;
        def.linearVelocity = B(rb->velocity_);
        def.angularVelocity = rb->angularVelocity_ * kDeg2Rad;
        def.userData.pointer = reinterpret_cast<uintptr_t>(b);
        b->body = world.CreateBody(&def);
        b->z = p.z;
        b->version = tf.poseVersion();
        b->appliedType = def.type;
        b->appliedSimulated = def.enabled;
        b->appliedConstraints = rb->constraints();
        b->appliedGravity = rb->gravityScale;
        b->appliedMass = rb->mass;
        b->appliedDrag = rb->drag;
        b->appliedAngDrag = rb->angularDrag;
        b->index = bodies.size();
        bodies.push_back(b);
        rb->impl_ = b;
        // Colliders already in the world that belong to this body move onto it.
        for (Collider2D* c : rb->object().GetComponentsInChildren<Collider2D>(true))
            if (c->impl_ && c->attachedRigidbody() == rb) attachShape(c->impl_);
        applyMass(*b);
    }

    void removeBody(Rigidbody2D* rb) {
        Body2D* b = rb->impl_;
        if (!b) return;
        rb->velocity_ = V(b->body->GetLinearVelocity());
        rb->angularVelocity_ = b->body->GetAngularVelocity() * kRad2Deg;
        rb->impl_ = nullptr;
        std::vector<Shape2D*> moved = b->shapes;
        for (Shape2D* s : moved)
            destroyFixtures(*s);
        b->shapes.clear();
        world.DestroyBody(b->body);
        SwapErase(bodies, b);
        delete b;
        // The colliders stay in the world: on another body further up, or static.
        for (Shape2D* s : moved) {
            s->body = nullptr;
            attachShape(s);
        }
    }

    void applyMass(Body2D& b) {
        b.massDirty = false;
        if (b.body->GetType() != b2_dynamicBody) return;
        b2MassData md;
        b.body->ResetMassData();
        b.body->GetMassData(&md);
        float target = std::max(b.comp->mass, 1e-4f);
        if (md.mass > 0 && !b.body->GetFixtureList()) md.I = 0;
        float scale = md.mass > 0 ? target / md.mass : 0;
        md.I *= scale;
        md.mass = target;
        b.body->SetMassData(&md);
    }

    // Brings a body's settings in line with its component before a step.
    void syncBody(Body2D& b, float dt) {
        Rigidbody2D& rb = *b.comp;
        b2Body* body = b.body;
        if (rb.simulated() != b.appliedSimulated) {
            b.appliedSimulated = rb.simulated();
            body->SetEnabled(rb.simulated());
        }
        b2BodyType type = EffectiveType(rb);
        if (type != b.appliedType) {
            b.appliedType = type;
            body->SetType(type);
            if (type != b2_dynamicBody) {
                body->SetLinearVelocity({0, 0});
                body->SetAngularVelocity(0);
            }
            b.massDirty = true;
        }
        if (rb.constraints() != b.appliedConstraints) {
            b.appliedConstraints = rb.constraints();
            body->SetFixedRotation(
                HasFlag(rb.constraints(), RigidbodyConstraints2D::FreezeRotation));
            body->SetAwake(true);
            b.massDirty = true;
        }
        if (rb.gravityScale != b.appliedGravity) {
            b.appliedGravity = rb.gravityScale;
            body->SetGravityScale(rb.gravityScale);
            body->SetAwake(true);
        }
        if (rb.mass != b.appliedMass) {
            b.appliedMass = rb.mass;
            b.massDirty = true;
        }
        if (rb.drag != b.appliedDrag || rb.angularDrag != b.appliedAngDrag) {
            b.appliedDrag = rb.drag;
            b.appliedAngDrag = rb.angularDrag;
            body->SetLinearDamping(rb.drag);
            body->SetAngularDamping(rb.angularDrag);
        }
        if (b.massDirty) applyMass(b);

        Transform& tf = rb.object().transform();
        uint64_t v = tf.poseVersion();
        if (v != b.version) {
            // Moved by code or by a parent.
            b.version = v;
            Vec3 p = tf.position();
            float ang = ZAngle(tf.rotation());
            b.z = p.z;
            if (type == b2_kinematicBody && body->IsEnabled()) {
                // Sweep there during the step so that bodies in the way are pushed.
                b2Vec2 cur = body->GetPosition();
                body->SetLinearVelocity({(p.x - cur.x) / dt, (p.y - cur.y) / dt});
                body->SetAngularVelocity(WrapPi(ang - body->GetAngle()) / dt);
                b.followVelocity = true;
            } else {
                body->SetTransform({p.x, p.y}, ang);
                body->SetAwake(true);
                for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
                    e->other->SetAwake(true);  // what rested on it must notice the move
            }
            for (Shape2D* s : b.shapes)
                if (&s->comp->object() == &rb.object()) checkShapeScale(*s);
        }
        if (type == b2_dynamicBody &&
            (b.pendingDv.x != 0 || b.pendingDv.y != 0 || b.pendingDw != 0)) {
            body->SetLinearVelocity(body->GetLinearVelocity() + B(b.pendingDv));
            body->SetAngularVelocity(body->GetAngularVelocity() + b.pendingDw);
            body->SetAwake(true);
        }
        b.pendingDv = {};
        b.pendingDw = 0;
        if (type == b2_dynamicBody) {
            bool fx = HasFlag(rb.constraints(), RigidbodyConstraints2D::FreezePositionX);
            bool fy = HasFlag(rb.constraints(), RigidbodyConstraints2D::FreezePositionY);
            if (fx || fy) {
                b2Vec2 vel = body->GetLinearVelocity();
                if (fx) vel.x = 0;
                if (fy) vel.y = 0;
                body->SetLinearVelocity(vel);
                b.prePos = V(body->GetPosition());
            }
        }
    }

    void writeBack(Body2D& b) {
        b2Body* body = b.body;
        if (b.followVelocity) {
            b.followVelocity = false;
            body->SetLinearVelocity({0, 0});
            body->SetAngularVelocity(0);
            return;
        }
        if (body->GetType() == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) return;
        Rigidbody2D& rb = *b.comp;
        if (body->GetType() == b2_dynamicBody) {
            bool fx = HasFlag(rb.constraints(), RigidbodyConstraints2D::FreezePositionX);
            bool fy = HasFlag(rb.constraints(), RigidbodyConstraints2D::FreezePositionY);
            if (fx || fy) {
                b2Vec2 p = body->GetPosition();
                if (fx) p.x = b.prePos.x;
                if (fy) p.y = b.prePos.y;
                body->SetTransform(p, body->GetAngle());
            }
        }
        Transform& tf = rb.object().transform();
        b2Vec2 p = body->GetPosition();
        float angle = body->GetAngle();
        if (body->IsFixedRotation() || angle == b.writtenAngle) {
            tf.setPosition({p.x, p.y, b.z});
        } else {
            // A turn about z only: one sine and cosine of the half angle.
            b.writtenAngle = angle;
            float h = 0.5f * angle;
            tf.setPositionAndRotation({p.x, p.y, b.z}, Quat{0, 0, std::sin(h), std::cos(h)});
        }
        b.version = tf.poseVersion();
    }

    // ---------------- shapes ----------------

    void addShape(Collider2D* c) {
        auto* s = new Shape2D;
        s->comp = c;
        s->world = this;
        s->slot = contacts.addCollider(c, &c->object());
        s->index = shapes.size();
        shapes.push_back(s);
        c->impl_ = s;
        attachShape(s);
    }

    void removeShape(Collider2D* c) {
        Shape2D* s = c->impl_;
        if (!s) return;
        contacts.endContacts(s->slot);
        destroyFixtures(*s);
        if (s->body) {
            auto& list = s->body->shapes;
            list.erase(std::remove(list.begin(), list.end(), s), list.end());
            s->body->massDirty = true;
        }
        if (s->ownStatic) world.DestroyBody(s->ownStatic);
        contacts.releaseCollider(s->slot);
        SwapErase(shapes, s);
        c->impl_ = nullptr;
        delete s;
    }

    // Puts the collider's fixtures on its body (or on a static body of its own) and builds them.
    void attachShape(Shape2D* s) {
        destroyFixtures(*s);
        if (s->body) {
            auto& list = s->body->shapes;
            list.erase(std::remove(list.begin(), list.end(), s), list.end());
            s->body->massDirty = true;
            s->body = nullptr;
        }
        Rigidbody2D* rb = FindBodyInWorld<Rigidbody2D>(*s->comp);
        Transform& tf = s->comp->object().transform();
        if (rb) {
            if (s->ownStatic) {
                world.DestroyBody(s->ownStatic);
                s->ownStatic = nullptr;
            }
            s->body = rb->impl_;
            s->body->shapes.push_back(s);
            s->body->massDirty = true;
            s->holder = s->body->body;
            contacts.setBodyObject(s->slot, &rb->object());
        } else {
            Vec3 p = tf.position();
            if (!s->ownStatic) {
                b2BodyDef def;
                def.type = b2_staticBody;
                def.position = {p.x, p.y};
                def.angle = ZAngle(tf.rotation());
                s->ownStatic = world.CreateBody(&def);
            } else {
                s->ownStatic->SetTransform({p.x, p.y}, ZAngle(tf.rotation()));
            }
            s->holder = s->ownStatic;
            contacts.setBodyObject(s->slot, nullptr);
        }
        buildFixtures(*s);
    }

    void destroyFixtures(Shape2D& s) {
        for (b2Fixture* f : s.fixtures)
            s.holder->DestroyFixture(f);
        s.fixtures.clear();
    }

    void relativePose(const Shape2D& s, Vec2& pos, float& angle) {
        Transform& tf = s.comp->object().transform();
        b2Vec2 local = s.holder->GetLocalPoint(B(tf.position().xy()));
        pos = V(local);
        angle = WrapPi(ZAngle(tf.rotation()) - s.holder->GetAngle());
    }

    void buildFixtures(Shape2D& s) {
        Collider2D& c = *s.comp;
        Transform& tf = c.object().transform();
        s.applied = KeyOf(c);
        s.version = tf.poseVersion();
        Vec3 scale = tf.lossyScale();
        s.appliedScale = {scale.x, scale.y};
        relativePose(s, s.appliedRelPos, s.appliedRelAngle);
        Pose pose = tf.worldPose();
        auto toBody = [&](Vec2 p) {
            Vec3 w = pose.TransformPoint(Vec3{p.x + c.offset.x, p.y + c.offset.y, 0});
            return s.holder->GetLocalPoint({w.x, w.y});
        };
        b2FixtureDef fd;
        fd.isSensor = c.isTrigger;
        fd.density = c.density;
        fd.friction = c.friction;
        fd.restitution = c.bounciness;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&s);
        auto addPolygon = [&](const b2Vec2* v, int n) {
            if (!GoodPolygon(v, n)) return;
            b2PolygonShape poly;
            poly.Set(v, n);
            fd.shape = &poly;
            s.fixtures.push_back(s.holder->CreateFixture(&fd));
        };
        switch (c.kind()) {
            case Collider2D::Kind::Box: {
                Vec2 h = static_cast<BoxCollider2D&>(c).size * 0.5f;
                b2Vec2 v[4] = {toBody({-h.x, -h.y}), toBody({h.x, -h.y}), toBody({h.x, h.y}),
                               toBody({-h.x, h.y})};
                if (std::fabs(h.x * scale.x) > 1e-3f && std::fabs(h.y * scale.y) > 1e-3f)
                    addPolygon(v, 4);
                break;
            }
            case Collider2D::Kind::Circle: {
                float r = static_cast<CircleCollider2D&>(c).radius *
                          std::max(std::fabs(scale.x), std::fabs(scale.y));
                if (r < 1e-4f) break;
                b2CircleShape circle;
                circle.m_p = toBody({0, 0});
                circle.m_radius = r;
                fd.shape = &circle;
                s.fixtures.push_back(s.holder->CreateFixture(&fd));
                break;
            }
            case Collider2D::Kind::Polygon: {
                const auto& pts = static_cast<PolygonCollider2D&>(c).points;
                std::vector<b2Vec2> v;
                v.reserve(pts.size());
                for (Vec2 p : pts)
                    v.push_back(toBody(p));
                if (v.size() < 3) break;
                if (SignedArea(v.data(), v.size()) < 0) std::reverse(v.begin(), v.end());
                if (v.size() <= b2_maxPolygonVertices && IsConvex(v)) {
                    addPolygon(v.data(), static_cast<int>(v.size()));
                } else {
                    for (auto& tri : Triangulate(v))
                        addPolygon(tri.data(), 3);
                }
                break;
            }
            case Collider2D::Kind::Edge: {
                auto& e = static_cast<EdgeCollider2D&>(c);
                for (size_t i = 0; i + 1 < e.points.size(); ++i) {
                    b2Vec2 a = toBody(e.points[i]), b = toBody(e.points[i + 1]);
                    if (b2DistanceSquared(a, b) < 1e-8f) continue;
                    b2EdgeShape edge;
                    edge.SetTwoSided(a, b);
                    edge.m_radius = std::max(e.edgeRadius, b2_polygonRadius);
                    fd.shape = &edge;
                    s.fixtures.push_back(s.holder->CreateFixture(&fd));
                }
                break;
            }
            default:
                break;
        }
        if (s.body) {
            s.body->massDirty = true;
            s.holder->SetAwake(true);
        }
    }

    void checkShapeScale(Shape2D& s) {
        Vec3 sc = s.comp->object().transform().lossyScale();
        if (sc.x != s.appliedScale.x || sc.y != s.appliedScale.y) {
            destroyFixtures(s);
            buildFixtures(s);
        }
    }

    void syncShape(Shape2D& s) {
        Collider2D& c = *s.comp;
        if (!(KeyOf(c) == s.applied)) {
            destroyFixtures(s);
            buildFixtures(s);
            return;
        }
        Transform& tf = c.object().transform();
        uint64_t v = tf.poseVersion();
        if (v == s.version) return;
        s.version = v;
        bool ownBody = s.body && &c.object() == &s.body->comp->object();
        if (!ownBody) {
            // Re-parented under (or away from) a body: move onto the body it belongs to now.
            Rigidbody2D* rb = FindBodyInWorld<Rigidbody2D>(c);
            if ((rb ? rb->impl_ : nullptr) != s.body) {
                attachShape(&s);
                return;
            }
        }
        if (!s.body) {
            Vec3 p = tf.position();
            s.ownStatic->SetTransform({p.x, p.y}, ZAngle(tf.rotation()));
            // Bodies resting on a moved static collider must notice it is gone.
            for (b2ContactEdge* e = s.ownStatic->GetContactList(); e; e = e->next)
                e->other->SetAwake(true);
            checkShapeScale(s);
        } else if (!ownBody) {
            Vec2 rp;
            float ra;
            relativePose(s, rp, ra);
            Vec3 sc = tf.lossyScale();
            if ((rp - s.appliedRelPos).length() > 1e-4f ||
                std::fabs(ra - s.appliedRelAngle) > 1e-4f || sc.x != s.appliedScale.x ||
                sc.y != s.appliedScale.y) {
                destroyFixtures(s);
                buildFixtures(s);
            }
        }
    }

    // ---------------- joints ----------------

    void addJoint(HingeJoint2D* h) {
        auto* j = new Joint2D;
        j->comp = h;
        j->world = this;
        j->index = joints.size();
        joints.push_back(j);
        h->impl_ = j;
    }

    void removeJoint(HingeJoint2D* h) {
        Joint2D* j = h->impl_;
        if (!j) return;
        if (j->joint) world.DestroyJoint(j->joint);
        SwapErase(joints, j);
        h->impl_ = nullptr;
        delete j;
    }

    bool jointChanged(const Joint2D& j) {
        const HingeJoint2D& h = *j.comp;
        return j.connected != h.connectedBody.get() || j.anchor != h.anchor ||
               (!h.autoConfigureConnectedAnchor && j.connectedAnchor != h.connectedAnchor) ||
               j.autoConfig != h.autoConfigureConnectedAnchor || j.collide != h.enableCollision ||
               j.limits != h.useLimits || j.lower != h.lowerAngle || j.upper != h.upperAngle ||
               j.ownBody != h.GetComponent<Rigidbody2D>();
    }

    void syncJoint(Joint2D& j) {
        if (j.joint && !jointChanged(j)) return;
        if (j.joint) {
            world.DestroyJoint(j.joint);
            j.joint = nullptr;
        }
        HingeJoint2D& h = *j.comp;
        Rigidbody2D* own = h.GetComponent<Rigidbody2D>();
        if (!own || !own->impl_) return;
        Rigidbody2D* other = h.connectedBody.get();
        if (h.connectedBody.raw() && (!other || !other->impl_)) return;  // wait for it
        b2Body* bodyA = own->impl_->body;
        b2Body* bodyB = other ? other->impl_->body : ground;
        if (bodyA == bodyB) return;
        Transform& ownTf = own->object().transform();
        Vec3 worldA = ownTf.TransformPoint({h.anchor.x, h.anchor.y, 0});
        if (h.autoConfigureConnectedAnchor) {
            h.connectedAnchor = other
                                    ? other->object().transform().InverseTransformPoint(worldA).xy()
                                    : worldA.xy();
        }
        Vec3 worldB = other ? other->object().transform().TransformPoint(
                                  {h.connectedAnchor.x, h.connectedAnchor.y, 0})
                            : Vec3{h.connectedAnchor, 0};
        b2RevoluteJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.localAnchorA = bodyA->GetLocalPoint({worldA.x, worldA.y});
        def.localAnchorB = bodyB->GetLocalPoint({worldB.x, worldB.y});
        def.referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
        def.collideConnected = h.enableCollision;
        def.enableLimit = h.useLimits;
        def.lowerAngle = h.lowerAngle * kDeg2Rad;
        def.upperAngle = h.upperAngle * kDeg2Rad;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
        j.joint = world.CreateJoint(&def);
        bodyA->SetAwake(true);
        bodyB->SetAwake(true);
        j.ownBody = own;
        j.connected = other;
        j.anchor = h.anchor;
        j.connectedAnchor = h.connectedAnchor;
        j.autoConfig = h.autoConfigureConnectedAnchor;
        j.collide = h.enableCollision;
        j.limits = h.useLimits;
        j.lower = h.lowerAngle;
        j.upper = h.upperAngle;
    }

    // ---------------- stepping ----------------

    void step(float dt) {
        lastDt = dt;
        for (Body2D* b : bodies)
            syncBody(*b, dt);
        for (Shape2D* s : shapes)
            syncShape(*s);
        for (Joint2D* j : joints)
            syncJoint(*j);
        world.Step(dt, 8, 3);
        for (Body2D* b : bodies)
            writeBack(*b);
        gather();
    }

    static Vec2 PointVelocity(b2Body* b, b2Vec2 p) {
        return V(b->GetLinearVelocityFromWorldPoint(p));
    }

    void touchPair(Shape2D* a, Shape2D* b, bool trigger, Vec2 normal, const b2Vec2* pts, int n) {
        Vec3 p3[b2_maxManifoldPoints];
        for (int i = 0; i < n; ++i)
            p3[i] = {pts[i].x, pts[i].y, 0};
        b2Vec2 at = n > 0 ? pts[0] : a->holder->GetPosition();
        Vec2 rel = PointVelocity(a->holder, at) - PointVelocity(b->holder, at);
        contacts.touch(a->slot, b->slot, trigger, Vec3{normal, 0}, p3, n, Vec3{rel, 0});
    }

    void gather() {
        contacts.beginStep();
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            if (!c->IsTouching() || !c->IsEnabled()) continue;
            b2Fixture* fa = c->GetFixtureA();
            b2Fixture* fb = c->GetFixtureB();
            auto* sa = reinterpret_cast<Shape2D*>(fa->GetUserData().pointer);
            auto* sb = reinterpret_cast<Shape2D*>(fb->GetUserData().pointer);
            if (!sa || !sb || sa == sb) continue;
            bool trigger = fa->IsSensor() || fb->IsSensor();
            int n = trigger ? 0 : c->GetManifold()->pointCount;
            b2WorldManifold wm;
            Vec2 normal;
            if (n > 0) {
                c->GetWorldManifold(&wm);
                normal = -V(wm.normal);  // Box2D's points from A to B
            }
            touchPair(sa, sb, trigger, normal, wm.points, n);
        }
        overlapPass();
        contacts.endStep();
    }

    // Box2D makes no contacts between two non-dynamic bodies; kinematic ones need them.
    void overlapPass() {
        for (Body2D* b : bodies) {
            b2Body* body = b->body;
            if (body->GetType() != b2_kinematicBody || !body->IsEnabled()) continue;
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                    OverlapQuery q{this, f, child};
                    world.QueryAABB(&q, f->GetAABB(child));
                }
            }
        }
    }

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

    static bool LayerIn(const Shape2D& s, int mask) {
        return (static_cast<uint32_t>(mask) >> (s.comp->object().layer() & 31)) & 1u;
    }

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

    bool raycast(Vec2 origin, Vec2 dir, float distance, int mask, RaycastHit2D& out) {
        out = RaycastHit2D{};
        Vec2 d = dir.normalized();
        if (d.length() == 0) return false;
        if (!(distance < 1e5f)) distance = 1e5f;
        if (distance <= 0) return false;
        RayQuery q;
        q.mask = mask;
        q.origin = B(origin);
        b2Vec2 end = B(origin + d * distance);
        world.RayCast(&q, q.origin, end);
        if (!q.best) return false;
        fillHit(*q.best, out);
        out.point = V(q.point);
        out.normal = V(q.normal);
        out.fraction = q.fraction;
        out.distance = q.fraction * distance;
        return true;
    }

    void fillHit(Shape2D& s, RaycastHit2D& out) {
        out.collider = s.comp;
        out.object = &s.comp->object();
        out.transform = &s.comp->object().transform();
        out.rigidbody = s.body ? s.body->comp : nullptr;
    }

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

    Collider2D* overlapPoint(Vec2 p, int mask, float* zOut = nullptr) {
        PointQuery q;
        q.p = B(p);
        q.mask = mask;
        b2AABB box;
        box.lowerBound = q.p - b2Vec2(1e-3f, 1e-3f);
        box.upperBound = q.p + b2Vec2(1e-3f, 1e-3f);
        world.QueryAABB(&q, box);
        if (zOut) *zOut = q.bestZ;
        return q.best ? q.best->comp : nullptr;
    }
};

Object* PickWorld2D(App& app, Vec2 worldPoint, float& z) {
    auto* w = app.Find<PhysicsWorld2D>();
    if (!w) return nullptr;
    Collider2D* c = w->impl().overlapPoint(worldPoint, ~0, &z);
    return c ? &c->object() : nullptr;
}

bool Raycast2DForParticles(App& app, Vec2 from, Vec2 to, int mask, RaycastHit2D& out) {
    auto* w = app.Find<PhysicsWorld2D>();
    if (!w) return false;
    Vec2 d = to - from;
    float len = d.length();
    if (len < 1e-6f) return false;
    return w->impl().raycast(from, d, len, mask, out);
}

}  // namespace phys

// ---------------- the world service ----------------

PhysicsWorld2D::PhysicsWorld2D(App& app) : impl_(std::make_unique<phys::World2DImpl>(app)) {
    phys::EnsurePicker(app);
}
PhysicsWorld2D::~PhysicsWorld2D() = default;
void PhysicsWorld2D::FixedStep(float dt) {
    impl_->step(dt);
}
void PhysicsWorld2D::AfterFixedStep() {
    impl_->contacts.deliver();
}
Vec2 PhysicsWorld2D::gravity() const {
    return phys::V(impl_->world.GetGravity());
}
void PhysicsWorld2D::setGravity(Vec2 g) {
    impl_->world.SetGravity(phys::B(g));
}
bool PhysicsWorld2D::Raycast(Vec2 o, Vec2 d, float dist, int mask, RaycastHit2D& out) {
    return impl_->raycast(o, d, dist, mask, out);
}
Collider2D* PhysicsWorld2D::OverlapPoint(Vec2 p, int mask) {
    return impl_->overlapPoint(p, mask);
}
int PhysicsWorld2D::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}
int PhysicsWorld2D::colliderCount() const {
    return static_cast<int>(impl_->shapes.size());
}
int PhysicsWorld2D::touchingPairCount() const {
    return static_cast<int>(impl_->contacts.touchingPairs());
}

bool Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask,
                        RaycastHit2D& out) {
    return App::current().Get<PhysicsWorld2D>().Raycast(origin, direction, distance, layerMask,
                                                        out);
}
Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
    return App::current().Get<PhysicsWorld2D>().OverlapPoint(point, layerMask);
}
Vec2 Physics2D::gravity() {
    return App::current().Get<PhysicsWorld2D>().gravity();
}
void Physics2D::setGravity(Vec2 g) {
    App::current().Get<PhysicsWorld2D>().setGravity(g);
}

// ---------------- Rigidbody2D ----------------

void Rigidbody2D::setBodyType(RigidbodyType2D t) {
    bodyType_ = t;
    isKinematicField_ = t == RigidbodyType2D::Kinematic;
}
void Rigidbody2D::setKinematic(bool on) {
    if (on)
        setBodyType(RigidbodyType2D::Kinematic);
    else if (bodyType_ == RigidbodyType2D::Kinematic)
        setBodyType(RigidbodyType2D::Dynamic);
}
void Rigidbody2D::setSimulated(bool on) {
    simulated_ = on;
}
void Rigidbody2D::setConstraints(RigidbodyConstraints2D c) {
    constraints_ = c;
}

Vec2 Rigidbody2D::velocity() const {
    return impl_ ? phys::V(impl_->body->GetLinearVelocity()) : velocity_;
}
void Rigidbody2D::setVelocity(Vec2 v) {
    velocity_ = v;
    if (impl_) {
        impl_->body->SetLinearVelocity(phys::B(v));
        if (v.x != 0 || v.y != 0) impl_->body->SetAwake(true);
    }
}
float Rigidbody2D::angularVelocity() const {
    return impl_ ? impl_->body->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}
void Rigidbody2D::setAngularVelocity(float w) {
    angularVelocity_ = w;
    if (impl_) {
        impl_->body->SetAngularVelocity(w * kDeg2Rad);
        impl_->body->SetAwake(true);
    }
}
Vec2 Rigidbody2D::position() const {
    return impl_ ? phys::V(impl_->body->GetPosition()) : object().transform().position().xy();
}
float Rigidbody2D::rotation() const {
    return (impl_ ? impl_->body->GetAngle() : phys::ZAngle(object().transform().rotation())) *
           kRad2Deg;
}
void Rigidbody2D::MovePosition(Vec2 p) {
    Transform& tf = object().transform();
    tf.setPosition({p.x, p.y, tf.position().z});
}
void Rigidbody2D::MoveRotation(float deg) {
    object().transform().setRotation(Quat::Euler(0, 0, deg));
}

void Rigidbody2D::AddForce(Vec2 f, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic || !impl_) return;
    float m = std::max(mass, 1e-4f);
    impl_->pendingDv += mode == ForceMode2D::Force ? f * (Time::fixedDeltaTime() / m) : f / m;
}
void Rigidbody2D::AddForceAtPosition(Vec2 f, Vec2 p, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic || !impl_) return;
    AddForce(f, mode);
    Vec2 r = p - phys::V(impl_->body->GetWorldCenter());
    float torque = r.x * f.y - r.y * f.x;
    AddTorque(torque * kRad2Deg, mode);
}
void Rigidbody2D::AddTorque(float t, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic || !impl_) return;
    float inertia = impl_->body->GetInertia();
    if (inertia <= 0) return;
    float tr = t * kDeg2Rad;
    impl_->pendingDw +=
        mode == ForceMode2D::Force ? tr * Time::fixedDeltaTime() / inertia : tr / inertia;
}
void Rigidbody2D::WakeUp() {
    if (impl_) impl_->body->SetAwake(true);
}

void Rigidbody2D::OnEnable() {
    if (isKinematicField_ && bodyType_ == RigidbodyType2D::Dynamic)
        bodyType_ = RigidbodyType2D::Kinematic;
    App::current().Get<PhysicsWorld2D>().impl().addBody(this);
}
void Rigidbody2D::OnDisable() {
    if (impl_) impl_->world->removeBody(this);
}
Rigidbody2D::~Rigidbody2D() {
    if (impl_) impl_->world->removeBody(this);
}

void Rigidbody2D::Reflect(TypeBuilder<Rigidbody2D>& t) {
    t.field("bodyType", &Rigidbody2D::bodyType_)
        .field("isKinematic", &Rigidbody2D::isKinematicField_)
        .field("simulated", &Rigidbody2D::simulated_)
        .field("constraints", &Rigidbody2D::constraints_)
        .field("mass", &Rigidbody2D::mass)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("drag", &Rigidbody2D::drag)
        .field("linearDrag", &Rigidbody2D::drag)
        .field("angularDrag", &Rigidbody2D::angularDrag)
        .field("velocity", &Rigidbody2D::velocity_);
}

// ---------------- colliders ----------------

Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (const Transform* t = &object().transform(); t; t = t->parent())
        if (auto* rb = t->object().GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}
bool Collider2D::OverlapPoint(Vec2 p) const {
    if (!impl_) return false;
    for (b2Fixture* f : impl_->fixtures)
        if (f->TestPoint(phys::B(p))) return true;
    return false;
}
void Collider2D::OnEnable() {
    App::current().Get<PhysicsWorld2D>().impl().addShape(this);
}
void Collider2D::OnDisable() {
    if (impl_) impl_->world->removeShape(this);
}
Collider2D::~Collider2D() {
    if (impl_) impl_->world->removeShape(this);
}
void Collider2D::Reflect(TypeBuilder<Collider2D>& t) {
    t.field("isTrigger", &Collider2D::isTrigger)
        .field("offset", &Collider2D::offset)
        .field("density", &Collider2D::density)
        .field("friction", &Collider2D::friction)
        .field("bounciness", &Collider2D::bounciness);
}
void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& t) {
    t.base<Collider2D>("Collider2D").field("size", &BoxCollider2D::size);
}
void CircleCollider2D::Reflect(TypeBuilder<CircleCollider2D>& t) {
    t.base<Collider2D>("Collider2D").field("radius", &CircleCollider2D::radius);
}
void PolygonCollider2D::Reflect(TypeBuilder<PolygonCollider2D>& t) {
    t.base<Collider2D>("Collider2D").field("points", &PolygonCollider2D::points);
}
void EdgeCollider2D::Reflect(TypeBuilder<EdgeCollider2D>& t) {
    t.base<Collider2D>("Collider2D")
        .field("points", &EdgeCollider2D::points)
        .field("edgeRadius", &EdgeCollider2D::edgeRadius);
}

// ---------------- hinge joint ----------------

bool HingeJoint2D::isConnected() const {
    return impl_ && impl_->joint;
}
void HingeJoint2D::Refresh() {
    if (impl_ && impl_->joint) {
        impl_->world->world.DestroyJoint(impl_->joint);
        impl_->joint = nullptr;
    }
}
void HingeJoint2D::OnEnable() {
    App::current().Get<PhysicsWorld2D>().impl().addJoint(this);
}
void HingeJoint2D::OnDisable() {
    if (impl_) impl_->world->removeJoint(this);
}
HingeJoint2D::~HingeJoint2D() {
    if (impl_) impl_->world->removeJoint(this);
}
void HingeJoint2D::Reflect(TypeBuilder<HingeJoint2D>& t) {
    t.field("connectedBody", &HingeJoint2D::connectedBody)
        .field("anchor", &HingeJoint2D::anchor)
        .field("connectedAnchor", &HingeJoint2D::connectedAnchor)
        .field("autoConfigureConnectedAnchor", &HingeJoint2D::autoConfigureConnectedAnchor)
        .field("enableCollision", &HingeJoint2D::enableCollision)
        .field("useLimits", &HingeJoint2D::useLimits)
        .field("lowerAngle", &HingeJoint2D::lowerAngle)
        .field("upperAngle", &HingeJoint2D::upperAngle);
}

// ---------------- constraints from data ----------------

namespace {
template <class E>
E ConstraintsFromData(const DataValue& v, const char* const* names, const int* values, int count) {
    auto byName = [&](std::string n) -> int {
        n.erase(0, n.find_first_not_of(" \t"));
        n.erase(n.find_last_not_of(" \t") + 1);
        for (int i = 0; i < count; ++i)
            if (n == names[i]) return values[i];
        std::string known;
        for (int i = 0; i < count; ++i)
            known += (i ? ", " : "") + std::string(names[i]);
        throw FieldError("constraint \"" + n + "\" does not exist (known: " + known + ")");
    };
    if (v.isInteger()) return static_cast<E>(v.asInteger());
    int bits = 0;
    if (v.isString()) {
        std::string s = v.asString();
        size_t start = 0;
        while (true) {
            size_t bar = s.find('|', start);
            bits |=
                byName(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        return static_cast<E>(bits);
    }
    if (v.isArray()) {
        for (size_t i = 0; i < v.size(); ++i) {
            DataValue item = v.at(i);
            if (!item.isString()) throw FieldError("expected constraint names, got " + v.dump());
            bits |= byName(item.asString());
        }
        return static_cast<E>(bits);
    }
    throw FieldError("expected constraint names or an integer, got " + v.dump());
}
}  // namespace

void FieldTraits<RigidbodyConstraints2D>::load(RigidbodyConstraints2D& out, const DataValue& v,
                                               RefResolver&) {
    static const char* const names[] = {"None",           "FreezePositionX", "FreezePositionY",
                                        "FreezePosition", "FreezeRotation",  "FreezeAll"};
    static const int values[] = {0, 1, 2, 3, 4, 7};
    out = ConstraintsFromData<RigidbodyConstraints2D>(v, names, values, 6);
}

void FieldTraits<RigidbodyConstraints>::load(RigidbodyConstraints& out, const DataValue& v,
                                             RefResolver&) {
    static const char* const names[] = {"None",
                                        "FreezePositionX",
                                        "FreezePositionY",
                                        "FreezePositionZ",
                                        "FreezeRotationX",
                                        "FreezeRotationY",
                                        "FreezeRotationZ",
                                        "FreezePosition",
                                        "FreezeRotation",
                                        "FreezeAll"};
    static const int values[] = {0, 2, 4, 8, 16, 32, 64, 14, 112, 126};
    out = ConstraintsFromData<RigidbodyConstraints>(v, names, values, 10);
}

}  // namespace eng

namespace eng {
ENG_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)
ENG_COMPONENT(Rigidbody2D)
ENG_COMPONENT(Collider2D)
ENG_COMPONENT(BoxCollider2D)
ENG_COMPONENT(CircleCollider2D)
ENG_COMPONENT(PolygonCollider2D)
ENG_COMPONENT(EdgeCollider2D)
ENG_COMPONENT(HingeJoint2D)
}  // namespace eng

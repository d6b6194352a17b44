// The 2D world on Box2D: bodies and fixtures kept in step with the components and transforms,
// contact gathering (with an own overlap pass for pairs Box2D never makes), joints, rays.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Picking.h"
#include "engine/physics/World2DImpl.h"

namespace eng {
namespace phys {

World2DImpl::World2DImpl(App& a) : app(a) {
    world.SetDestructionListener(this);
    world.SetContinuousPhysics(false);
    b2BodyDef gd;
    ground = world.CreateBody(&gd);
}

World2DImpl::~World2DImpl() {
    contacts.tearDown();
    for (Shape2D* s : shapes)
        s->comp->impl_ = nullptr;
    for (Body2D* b : bodies)
        b->comp->impl_ = nullptr;
    for (Joint2D* j : joints)
        j->comp->impl_ = nullptr;
    // Joints first, then the fixtures, then the bodies they are on.
    joints.clear();
    shapes.clear();
    bodies.clear();
    world.SetDestructionListener(nullptr);
}

void World2DImpl::SayGoodbye(b2Joint* j) {
    auto* jd = reinterpret_cast<Joint2D*>(j->GetUserData().pointer);
    if (jd) (void)jd->joint.release();  // Box2D destroys it with one of its bodies
}

b2BodyType World2DImpl::EffectiveType(const Rigidbody2D& rb) {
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

void World2DImpl::addBody(Rigidbody2D* rb) {
    Body2D* b = bodies.make();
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
    b->body.reset(world.CreateBody(&def));
    b->z = p.z;
    b->version = tf.poseVersion();
    b->appliedType = def.type;
    b->appliedSimulated = def.enabled;
    b->appliedConstraints = rb->constraints();
    b->appliedGravity = rb->gravityScale;
    b->appliedMass = rb->mass;
    b->appliedDrag = rb->drag;
    b->appliedAngDrag = rb->angularDrag;
    rb->impl_ = b;
    // Colliders already in the world that belong to this body move onto it.
    for (Collider2D* c : rb->object().GetComponentsInChildren<Collider2D>(true))
        if (c->impl_ && c->attachedRigidbody() == rb) attachShape(c->impl_);
    applyMass(*b);
}

void World2DImpl::removeBody(Rigidbody2D* rb) {
    Body2D* b = rb->impl_;
    if (!b) return;
    rb->velocity_ = V(b->body->GetLinearVelocity());
    rb->angularVelocity_ = b->body->GetAngularVelocity() * kRad2Deg;
    rb->impl_ = nullptr;
    std::vector<Shape2D*> moved = std::move(b->shapes);
    for (Shape2D* s : moved)
        destroyFixtures(*s);
    bodies.destroy(b);
    // The colliders stay in the world: on another body further up, or static.
    for (Shape2D* s : moved) {
        s->body = nullptr;
        attachShape(s);
    }
}

void World2DImpl::applyMass(Body2D& b) {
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

void World2DImpl::syncBody(Body2D& b, float dt) {
    Rigidbody2D& rb = *b.comp;
    b2Body* body = b.body.get();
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
        body->SetFixedRotation(HasFlag(rb.constraints(), RigidbodyConstraints2D::FreezeRotation));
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
    if (type == b2_dynamicBody && (b.pendingDv.x != 0 || b.pendingDv.y != 0 || b.pendingDw != 0)) {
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

void World2DImpl::writeBack(Body2D& b) {
    b2Body* body = b.body.get();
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

void World2DImpl::addJoint(HingeJoint2D* h) {
    Joint2D* j = joints.make();
    j->comp = h;
    j->world = this;
    h->impl_ = j;
}

void World2DImpl::removeJoint(HingeJoint2D* h) {
    Joint2D* j = h->impl_;
    if (!j) return;
    joints.destroy(j);
    h->impl_ = nullptr;
}

bool World2DImpl::jointChanged(const Joint2D& j) {
    const HingeJoint2D& h = *j.comp;
    return j.connected != h.connectedBody.get() || j.anchor != h.anchor ||
           (!h.autoConfigureConnectedAnchor && j.connectedAnchor != h.connectedAnchor) ||
           j.autoConfig != h.autoConfigureConnectedAnchor || j.collide != h.enableCollision ||
           j.limits != h.useLimits || j.lower != h.lowerAngle || j.upper != h.upperAngle ||
           j.ownBody != h.GetComponent<Rigidbody2D>();
}

void World2DImpl::syncJoint(Joint2D& j) {
    if (j.joint && !jointChanged(j)) return;
    j.joint.reset();
    HingeJoint2D& h = *j.comp;
    Rigidbody2D* own = h.GetComponent<Rigidbody2D>();
    if (!own || !own->impl_) return;
    Rigidbody2D* other = h.connectedBody.get();
    if (h.connectedBody.raw() && (!other || !other->impl_)) return;  // wait for it
    b2Body* bodyA = own->impl_->body.get();
    b2Body* bodyB = other ? other->impl_->body.get() : ground;
    if (bodyA == bodyB) return;
    Transform& ownTf = own->object().transform();
    Vec3 worldA = ownTf.TransformPoint({h.anchor.x, h.anchor.y, 0});
    if (h.autoConfigureConnectedAnchor) {
        h.connectedAnchor =
            other ? other->object().transform().InverseTransformPoint(worldA).xy() : worldA.xy();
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
    j.joint.reset(world.CreateJoint(&def));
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

namespace {

// Calls `circle`, `polygon` or `edge` (edges and chains) with the shape of each solid fixture of
// a body.
template <class OnCircle, class OnPolygon, class OnEdge>
void ForSolidShapes(const b2Body& body, OnCircle&& circle, OnPolygon&& polygon, OnEdge&& edge) {
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle)
            circle(*static_cast<const b2CircleShape*>(shape));
        else if (shape->GetType() == b2Shape::e_polygon)
            polygon(*static_cast<const b2PolygonShape*>(shape));
        else
            edge();
    }
}

// The distance a body's centre may travel in a step without its own shape skipping past a
// surface: the radius of the largest circle about the centre inside its smallest fixture.
float SafeTravel(const b2Body& body) {
    float safe = std::numeric_limits<float>::max();
    const b2Vec2 centre = body.GetLocalCenter();
    ForSolidShapes(
        body,
        [&](const b2CircleShape& c) {
            safe = std::min(safe, c.m_radius - b2Distance(c.m_p, centre));
        },
        [&](const b2PolygonShape& p) {
            for (int i = 0; i < p.m_count; ++i)
                safe = std::min(safe, b2Dot(p.m_normals[i], p.m_vertices[i] - centre));
        },
        [&] { safe = 0; });  // any motion may skip past an edge
    return std::max(safe, 0.0f);
}

// How far a body's solid shapes reach from its centre.
float Reach(const b2Body& body) {
    float reach = 0;
    const b2Vec2 centre = body.GetLocalCenter();
    ForSolidShapes(
        body,
        [&](const b2CircleShape& c) {
            reach = std::max(reach, c.m_radius + b2Distance(c.m_p, centre));
        },
        [&](const b2PolygonShape& p) {
            for (int i = 0; i < p.m_count; ++i)
                reach = std::max(reach, p.m_radius + b2Distance(p.m_vertices[i], centre));
        },
        [] {});
    return reach;
}

// The nearest solid surface along a ray, of any body but the one swept (a drop behind another
// stops against it, not inside it).
struct SweepQuery : b2RayCastCallback {
    const b2Body* self = nullptr;
    bool solidOnly = false;  // static and kinematic bodies only
    float fraction = 1;
    b2Vec2 normal{0, 0};
    bool hit = false;
    bool solid = false;  // what it hit is static or kinematic
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2& n, float at) override {
        if (f->IsSensor() || f->GetBody() == self) return -1;
        if (solidOnly && f->GetBody()->GetType() == b2_dynamicBody) return -1;
        hit = true;
        fraction = at;
        normal = n;
        solid = f->GetBody()->GetType() != b2_dynamicBody;
        return at;
    }
};

// Closer than this to a surface, Box2D already has a contact point for it (its polygon skin).
constexpr float kTouching = 0.5f * b2_polygonRadius;

}  // namespace

// A dynamic body that would travel farther than its safe distance in this step is swept: a ray
// from its centre along its motion, as long as the motion plus its reach, finds the first
// surface. A round body heading for a wall is moved along its path until it touches the wall,
// keeping its speed along it, so the step's contact solver meets the impact as Box2D's own
// time-of-impact pass would (it glances off a narrow top, it does not stop dead); any other
// body has its velocity cut so that it arrives against the wall. Within the safe distance a centre
// cannot cross a surface, so the solver pushes the body back out on the side it came from: walls of
// any thickness hold, and only fast bodies pay for a ray.
void World2DImpl::sweep(Body2D& b, float dt) {
    b2Body* body = b.body.get();
    b.swept = false;
    if (body->GetType() != b2_dynamicBody || !body->IsAwake() || !body->IsEnabled()) return;
    b.swept = true;
    b.stepFrom = body->GetWorldCenter();
    const b2Vec2 gravityStep = (dt * body->GetGravityScale()) * world.GetGravity();
    const b2Vec2 v = body->GetLinearVelocity() + gravityStep;  // as the step integrates it
    const float speed = v.Length();
    const float travel = speed * dt;
    const float safe = SafeTravel(*body);
    if (travel <= safe) return;
    const float reach = Reach(*body);
    const b2Vec2 from = body->GetWorldCenter();
    const b2Vec2 dir = (1.0f / speed) * v;
    const float length = travel + reach;
    SweepQuery q;
    q.self = body;
    world.RayCast(&q, from, from + length * dir);
    if (!q.hit) return;
    // Another body first: left to the solver, as Box2D's own pass leaves pairs of moving bodies
    // (uncross() still keeps the pile from pushing it through a wall).
    if (!q.solid) return;
    const float towards = -b2Dot(dir, q.normal);  // cosine between the path and the surface
    if (towards <= 0) return;
    if (reach - safe < kTouching) {
        // Round, towards a wall: put it at touching distance from the surface, measured along the
        // normal.
        const float along = q.fraction * length - (reach + kTouching) / towards;
        if (along <= 0) return;  // touching already: the contact is there for the solver
        body->SetTransform(body->GetPosition() + along * dir, body->GetAngle());
        // Into the surface it keeps at most the speed of a safe step, so that a pile of drops
        // arriving together settles instead of driving its lowest drops through the floor.
        const float into = -b2Dot(v, q.normal), most = safe / dt;
        if (into > most) body->SetLinearVelocity(v + (into - most) * q.normal - gravityStep);
        return;
    }
    const float room = std::max(q.fraction * length - reach, safe);
    if (room < travel) body->SetLinearVelocity((room / travel) * v - gravityStep);
}

void World2DImpl::uncross(Body2D& b) {
    if (!b.swept) return;
    b2Body* body = b.body.get();
    const b2Vec2 to = body->GetWorldCenter();
    const b2Vec2 moved = to - b.stepFrom;
    const float distance = moved.Length();
    const float safe = SafeTravel(*body);
    // A centre may end inside a thin wall after a short shove as well as after a long step; a
    // body that barely moved (at rest in a pile) cannot have crossed anything.
    if (distance <= 0.25f * safe) return;
    SweepQuery q;
    q.self = body;
    q.solidOnly = true;
    world.RayCast(&q, b.stepFrom, to);
    if (!q.hit) return;
    const b2Vec2 dir = (1.0f / distance) * moved;
    const b2Vec2 at = b.stepFrom + (q.fraction * distance) * dir;
    const float reach = Reach(*body);
    const b2Vec2 back = reach - safe < kTouching
                            ? at + (reach + kTouching) * q.normal
                            : b.stepFrom + std::max(q.fraction * distance - kTouching, 0.0f) * dir;
    body->SetTransform(body->GetPosition() + (back - to), body->GetAngle());
    const b2Vec2 v = body->GetLinearVelocity();
    const float into = -b2Dot(v, q.normal);
    if (into > 0) body->SetLinearVelocity(v + into * q.normal);
}

void World2DImpl::step(float dt) {
    lastDt = dt;
    for (Body2D* b : bodies)
        syncBody(*b, dt);
    for (Shape2D* s : shapes)
        syncShape(*s);
    for (Joint2D* j : joints)
        syncJoint(*j);
    for (Body2D* b : bodies)
        sweep(*b, dt);
    world.Step(dt, 8, 3);
    for (Body2D* b : bodies)
        uncross(*b);
    for (Body2D* b : bodies)
        writeBack(*b);
    gather();
}

Vec2 World2DImpl::PointVelocity(b2Body* b, b2Vec2 p) {
    return V(b->GetLinearVelocityFromWorldPoint(p));
}

void World2DImpl::touchPair(Shape2D* a, Shape2D* b, bool trigger, Vec2 normal, const b2Vec2* pts,
                            int n) {
    Vec3 p3[b2_maxManifoldPoints];
    for (int i = 0; i < n; ++i)
        p3[i] = {pts[i].x, pts[i].y, 0};
    b2Vec2 at = n > 0 ? pts[0] : a->holder->GetPosition();
    Vec2 rel = PointVelocity(a->holder, at) - PointVelocity(b->holder, at);
    contacts.touch(a->slot, b->slot, trigger, Vec3{normal, 0}, p3, n, Vec3{rel, 0});
}

void World2DImpl::gather() {
    contacts.beginStep();
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        auto* sa = reinterpret_cast<Shape2D*>(fa->GetUserData().pointer);
        auto* sb = reinterpret_cast<Shape2D*>(fb->GetUserData().pointer);
        if (!sa || !sb || sa == sb || !contacts.wanted(sa->slot, sb->slot)) continue;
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

void World2DImpl::overlapPass() {
    for (Body2D* b : bodies) {
        b2Body* body = b->body.get();
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled()) continue;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                OverlapQuery q{this, f, child};
                world.QueryAABB(&q, f->GetAABB(child));
            }
        }
    }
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
int PhysicsWorld2D::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}
int PhysicsWorld2D::colliderCount() const {
    return static_cast<int>(impl_->shapes.size());
}
int PhysicsWorld2D::touchingPairCount() const {
    return static_cast<int>(impl_->contacts.touchingPairs());
}
int PhysicsWorld2D::dynamicBodyCount(int* awake) const {
    int total = 0, moving = 0;
    for (const b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        ++total;
        if (b->IsAwake()) ++moving;
    }
    if (awake) *awake = moving;
    return total;
}

Vec2 Physics2D::gravity() {
    return App::current().Get<PhysicsWorld2D>().gravity();
}
void Physics2D::setGravity(Vec2 g) {
    App::current().Get<PhysicsWorld2D>().setGravity(g);
}

}  // namespace eng

// The 3D world on Bullet: bodies and collision objects kept in step with the components and
// transforms, contact gathering (kinematic-static pairs included), rays.
// Deriving from Bullet's shapes emits their inline members here, where GCC 12 misreads one
// of them (btBoxShape::getPlane) as reading an uninitialised vector.
#include "engine/physics/BulletHeaders.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Contacts.h"
#include "engine/physics/Physics3D.h"
#include "engine/physics/Picking.h"
#include "engine/physics/World3DImpl.h"

namespace eng {
namespace phys {

namespace {

// A collider without a body: a wall, a floor or a pin moved by its animation.
bool IsBodiless(const btBroadphaseProxy* p) {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return o->getUserIndex() == kTagShape && o->isStaticObject();
}

// A pair of colliders without bodies is met by no solver and reported to no one (the contact
// report and the landing lift skip such pairs), yet Bullet would measure it every step, and
// pins resting in walls are most of the pairs of a level. It is measured once, when it appears,
// so that Bullet makes its contact record at the same moment and keeps its records in the same
// order as before; the record is never read.
void MeasureUsedPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                      const btDispatcherInfo& info) {
    if (pair.m_algorithm && IsBodiless(pair.m_pProxy0) && IsBodiless(pair.m_pProxy1)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

World3DImpl::World3DImpl(App& a) : app(a) {
    dispatcher.setNearCallback(MeasureUsedPairs);
    world.setGravity(B(gravity));
    // A box landing flat meets the floor along a face, not at one corner: the general convex
    // routine gathers several points at the first touch (one point would tip a falling
    // character over as it lands).
    config.setConvexConvexMultipointIterations(3, 3);
    // Flush boxes: the box-box routine reports nothing at zero distance; the general convex
    // routine reports points within the breaking threshold.
    dispatcher.registerCollisionCreateFunc(
        BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
        config.getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE,
                                               CONVEX_HULL_SHAPE_PROXYTYPE));
}

World3DImpl::~World3DImpl() {
    contacts.tearDown();
    for (Shape3D* s : shapes)
        s->comp->impl_ = nullptr;
    for (Body3D* b : bodies)
        b->comp->impl_ = nullptr;
    // The colliders' objects and shapes first, then the bodies whose compounds held them.
    shapes.clear();
    bodies.clear();
}

btTransform World3DImpl::PoseOf(const Transform& tf) {
    return btTransform(B(tf.rotation()), B(tf.position()));
}

void World3DImpl::addBody(Rigidbody* r) {
    Body3D* b = bodies.make();
    b->comp = r;
    b->world = this;
    btRigidBody::btRigidBodyConstructionInfo info(r->isKinematic() ? 0 : r->mass, nullptr,
                                                  &placeholder);
    b->rb = MakeInWorld<btRigidBody>(world, info);
    b->rb->setUserIndex(kTagBody);
    b->rb->setUserPointer(b);
    b->rb->setWorldTransform(PoseOf(r->object().transform()));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    b->rb->setActivationState(DISABLE_DEACTIVATION);
    b->version = r->object().transform().poseVersion();
    r->impl_ = b;
    for (Collider* c : r->object().GetComponentsInChildren<Collider>(true))
        if (c->impl_ && c->attachedRigidbody() == r) attachShape(c->impl_);
    b->appliedKinematic = !r->isKinematic();  // forces the first settings pass
    applySettings(*b, true);
    if (!r->isKinematic()) {
        b->rb->setLinearVelocity(B(r->velocity_));
        b->rb->setAngularVelocity(B(r->angularVelocity_));
    }
}

void World3DImpl::removeBody(Rigidbody* r) {
    Body3D* b = r->impl_;
    if (!b) return;
    r->velocity_ = V(b->rb->getLinearVelocity());
    r->angularVelocity_ = V(b->rb->getAngularVelocity());
    r->impl_ = nullptr;
    if (b->added) world.removeRigidBody(b->rb.get());
    std::vector<Shape3D*> moved = b->solids;
    moved.insert(moved.end(), b->triggers.begin(), b->triggers.end());
    for (Shape3D* s : moved)
        detachShape(*s);
    bodies.destroy(b);
    for (Shape3D* s : moved)
        attachShape(s);
}

void World3DImpl::rebuildCompound(Body3D& b) {
    b.compoundDirty = false;
    while (b.compound.getNumChildShapes() > 0)
        b.compound.removeChildShapeByIndex(0);
    for (Shape3D* s : b.solids)
        b.compound.addChildShape(s->local, s->shape.get());
    if (b.added) {
        world.removeRigidBody(b.rb.get());
        b.added = false;
    }
    b.rb->setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(&placeholder)
                                             : &b.compound);
    // Fast falls (a pushed character covers 0.4 units a step) stop at the surface they
    // reach instead of sinking into it: sweep a sphere that fits inside the body.
    if (!b.solids.empty()) {
        btVector3 ext = innerExtent(b);
        float inner = 0.5f * static_cast<float>(std::min(ext.x(), std::min(ext.y(), ext.z())));
        b.rb->setCcdMotionThreshold(inner * 0.5f);
        b.rb->setCcdSweptSphereRadius(inner * 0.8f);
    }
    updateMass(b);
    addToWorld(b);
}

btVector3 World3DImpl::innerExtent(Body3D& b) {
    btVector3 lo, hi;
    b.compound.getAabb(btTransform::getIdentity(), lo, hi);
    return hi - lo - btVector3(2, 2, 2) * kBoundsSkin;
}

void World3DImpl::addToWorld(Body3D& b) {
    int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
    if (b.solids.empty()) group = mask = 0;  // a body without solid colliders meets nothing
    world.addRigidBody(b.rb.get(), group, mask);
    b.added = true;
    applyGravity(b);
}

void World3DImpl::applyGravity(Body3D& b) {
    if (b.comp->useGravity) {
        b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(B(gravity));
    } else {
        b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(btVector3(0, 0, 0));
    }
}

void World3DImpl::updateMass(Body3D& b) {
    if (b.comp->isKinematic()) {
        b.rb->setMassProps(0, btVector3(0, 0, 0));
    } else {
        float m = std::max(b.comp->mass, 1e-4f);
        btVector3 inertia(m * 0.1f, m * 0.1f, m * 0.1f);
        if (!b.solids.empty()) {
            // The inertia of the box around the children, as Bullet's compound gives it,
            // measured without the bounds' skin.
            btVector3 size = innerExtent(b);
            btVector3 sq = size * size;
            inertia = btVector3(sq.y() + sq.z(), sq.x() + sq.z(), sq.x() + sq.y()) * (m / 12);
        }
        b.rb->setMassProps(m, inertia);
    }
    b.rb->updateInertiaTensor();
}

void World3DImpl::applySettings(Body3D& b, bool force) {
    Rigidbody& r = *b.comp;
    bool readd = force || b.compoundDirty;
    if (r.isKinematic() != b.appliedKinematic) {
        b.appliedKinematic = r.isKinematic();
        int flags = b.rb->getCollisionFlags();
        if (r.isKinematic()) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            b.rb->setLinearVelocity(btVector3(0, 0, 0));
            b.rb->setAngularVelocity(btVector3(0, 0, 0));
            r.velocity_ = r.angularVelocity_ = {};
        } else {
            // Bullet infers a kinematic body's velocity from its moves; a body let go starts
            // from rest, or from the velocity code gave it while it was kinematic.
            flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
            b.rb->setLinearVelocity(B(r.velocity_));
            b.rb->setAngularVelocity(B(r.angularVelocity_));
            b.rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            b.rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            b.rescale = true;
        }
        b.rb->setCollisionFlags(flags);
        b.rb->setActivationState(DISABLE_DEACTIVATION);
        readd = true;
    }
    if (r.mass != b.appliedMass) {
        b.appliedMass = r.mass;
        readd = true;
    }
    if (readd) {
        if (b.compoundDirty) {
            rebuildCompound(b);
        } else {
            if (b.added) world.removeRigidBody(b.rb.get());
            b.added = false;
            updateMass(b);
            addToWorld(b);
        }
    }
    if (r.useGravity != b.appliedGravity || readd) {
        b.appliedGravity = r.useGravity;
        applyGravity(b);
    }
    if (r.constraints() != b.appliedConstraints || readd) {
        b.appliedConstraints = r.constraints();
        RigidbodyConstraints c = r.constraints();
        using RC = RigidbodyConstraints;
        b.rb->setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0 : 1,
                                        HasFlag(c, RC::FreezePositionY) ? 0 : 1,
                                        HasFlag(c, RC::FreezePositionZ) ? 0 : 1));
        b.rb->setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0 : 1,
                                         HasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                                         HasFlag(c, RC::FreezeRotationZ) ? 0 : 1));
        if (!r.isKinematic()) {
            btVector3 v = b.rb->getLinearVelocity() * b.rb->getLinearFactor();
            btVector3 w = b.rb->getAngularVelocity() * b.rb->getAngularFactor();
            b.rb->setLinearVelocity(v);
            b.rb->setAngularVelocity(w);
        }
    }
    if (r.drag != b.appliedDrag || r.angularDrag != b.appliedAngDrag || readd) {
        b.appliedDrag = r.drag;
        b.appliedAngDrag = r.angularDrag;
        b.rb->setDamping(std::clamp(r.drag, 0.0f, 1.0f), std::clamp(r.angularDrag, 0.0f, 1.0f));
    }
}

void World3DImpl::syncBody(Body3D& b) {
    applySettings(b, false);
    Rigidbody& r = *b.comp;
    Transform& tf = r.object().transform();
    uint64_t v = tf.poseVersion();
    if (v != b.version || b.rescale) {
        b.version = v;
        b.rescale = false;
        btTransform t = PoseOf(tf);
        b.rb->setWorldTransform(t);
        if (!r.isKinematic()) b.rb->setInterpolationWorldTransform(t);
        // Rescaled with its object: rebuild (rebuilding reorders the lists, so gather first).
        Vec3 scale = Abs(tf.lossyScale());
        auto stale = [&](Shape3D* s) {
            return &s->comp->object() == &r.object() && ScaleStale(*s, scale);
        };
        if (std::any_of(b.solids.begin(), b.solids.end(), stale) ||
            std::any_of(b.triggers.begin(), b.triggers.end(), stale)) {
            std::vector<Shape3D*> rebuild;
            for (Shape3D* s : b.solids)
                if (stale(s)) rebuild.push_back(s);
            for (Shape3D* s : b.triggers)
                if (stale(s)) rebuild.push_back(s);
            for (Shape3D* s : rebuild)
                rebuildShape(*s);
        }
        if (b.compoundDirty) applySettings(b, false);
    }
    if (!r.isKinematic()) {
        btVector3 lf = b.rb->getLinearFactor();
        if (b.pendingDv != Vec3{})
            b.rb->setLinearVelocity(b.rb->getLinearVelocity() + B(b.pendingDv) * lf);
        if (b.pendingDw != Vec3{})
            b.rb->setAngularVelocity(b.rb->getAngularVelocity() +
                                     B(b.pendingDw) * b.rb->getAngularFactor());
        if (b.pendingAngularImpulse != Vec3{}) b.rb->applyTorqueImpulse(B(b.pendingAngularImpulse));
    }
    b.pendingDv = b.pendingDw = b.pendingAngularImpulse = {};
    for (Shape3D* s : b.triggers)
        s->object->setWorldTransform(b.rb->getWorldTransform() * s->local);
}

void World3DImpl::writeBack(Body3D& b) {
    if (b.comp->isKinematic()) return;
    Transform& tf = b.comp->object().transform();
    const btTransform& t = b.rb->getWorldTransform();
    tf.setPositionAndRotation(V(t.getOrigin()), V(t.getRotation()));
    b.version = tf.poseVersion();
}

void World3DImpl::step(float dt) {
    for (size_t i = 0; i < shapes.size(); ++i)
        syncShape(*shapes[i]);
    for (Body3D* b : bodies)
        syncBody(*b);
    for (Body3D* b : bodies)
        b->stepStartRotation = b->rb->getWorldTransform().getRotation();
    world.stepSimulation(dt, 0, dt);
    liftOutOfFloors();
    for (Body3D* b : bodies)
        writeBack(*b);
    gather();
}

namespace {

// The deepest point between one body and another collider, and the way out for the body.
struct DeepestPoint : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    float depth = 0;
    btVector3 out{0, 0, 0};
    explicit DeepestPoint(const btCollisionObject* s) : self(s) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = -static_cast<float>(cp.getDistance());
        if (d > depth) {
            depth = d;
            // The normal points from the second party towards the first.
            out = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
};

}  // namespace

void World3DImpl::liftOutOfFloors() {
    // Deeper than this a landing is lifted back to it: resting contacts are left alone.
    constexpr float kAllowedDepth = 0.5f * PhysicsWorld3D::kContactSkin;
    auto isFree = [](const btCollisionObject* o) {
        const btRigidBody* rb = btRigidBody::upcast(o);
        return rb && o->getUserIndex() == kTagBody && !rb->isStaticOrKinematicObject();
    };
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!o0->hasContactResponse() || !o1->hasContactResponse()) continue;
        bool free0 = isFree(o0), free1 = isFree(o1);
        if (free0 == free1) continue;  // two free bodies: the solver's business
        // The points were measured before this step's motion: measure them where it ended
        // (the points stay; Bullet's own refresh would drop those the motion slid along).
        const btTransform& t0 = o0->getWorldTransform();
        const btTransform& t1 = o1->getWorldTransform();
        float deepest = -kAllowedDepth;
        btVector3 normal(0, 0, 0);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            float d = static_cast<float>(
                (t0(pt.m_localPointA) - t1(pt.m_localPointB)).dot(pt.m_normalWorldOnB));
            if (d < deepest) {
                deepest = d;
                normal = pt.m_normalWorldOnB;
            }
        }
        if (deepest >= -kAllowedDepth) continue;
        // Measured afresh where the step ended, a few times: a deep landing's first way out
        // need not be the whole way.
        btCollisionObject* freeObj = const_cast<btCollisionObject*>(free0 ? o0 : o1);
        btCollisionObject* floorObj = const_cast<btCollisionObject*>(free0 ? o1 : o0);
        auto* body = static_cast<Body3D*>(freeObj->getUserPointer());
        // A landing does not tip the body over: it keeps the attitude it fell with (the
        // solver's first answer to a deep landing is lopsided).
        btTransform level = body->rb->getWorldTransform();
        level.setRotation(body->stepStartRotation);
        body->rb->setWorldTransform(level);
        body->rb->setAngularVelocity(btVector3(0, 0, 0));
        for (int pass = 0; pass < 3; ++pass) {
            DeepestPoint q(freeObj);
            world.contactPairTest(freeObj, floorObj, q);
            if (q.depth <= kAllowedDepth) break;
            btTransform t = body->rb->getWorldTransform();
            t.setOrigin(t.getOrigin() + q.out * (q.depth - kAllowedDepth));
            body->rb->setWorldTransform(t);
            body->rb->setInterpolationWorldTransform(t);
            btVector3 vel = body->rb->getLinearVelocity();
            btScalar into = vel.dot(q.out);
            if (into < 0) body->rb->setLinearVelocity(vel - q.out * into);
        }
        // The step's contact report reads these points: the body touches the floor now.
        for (int j = 0; j < m->getNumContacts(); ++j) {
            btManifoldPoint& pt = m->getContactPoint(j);
            pt.m_distance1 = std::max(static_cast<float>(pt.m_distance1), -kAllowedDepth);
        }
    }
}

Vec3 World3DImpl::PointVelocity(const btCollisionObject* o, const btVector3& p) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    if (!rb) return {};
    return V(rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition()));
}

void World3DImpl::gather() {
    contacts.beginStep();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > PhysicsWorld3D::kContactSkin) continue;
            Shape3D* s0 = shapeOf(o0, pt.m_index0);
            Shape3D* s1 = shapeOf(o1, pt.m_index1);
            if (!s0 || !s1 || s0 == s1) continue;
            if (s0->body && s0->body == s1->body) continue;
            if (!s0->body && !s1->body) continue;
            if (!contacts.wanted(s0->slot, s1->slot)) continue;
            bool trigger = s0->comp->isTrigger || s1->comp->isTrigger;
            btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            Vec3 p = V(mid);
            Vec3 rel = PointVelocity(o0, mid) - PointVelocity(o1, mid);
            contacts.touch(s0->slot, s1->slot, trigger, V(pt.m_normalWorldOnB), &p, trigger ? 0 : 1,
                           rel);
        }
    }
    contacts.endStep();
}

}  // namespace phys

// ---------------- the world service ----------------

PhysicsWorld3D::PhysicsWorld3D(App& app) : impl_(std::make_unique<phys::World3DImpl>(app)) {
    phys::EnsurePicker(app);
}
PhysicsWorld3D::~PhysicsWorld3D() = default;
void PhysicsWorld3D::FixedStep(float dt) {
    impl_->step(dt);
}
void PhysicsWorld3D::AfterFixedStep() {
    impl_->contacts.deliver();
}
Vec3 PhysicsWorld3D::gravity() const {
    return impl_->gravity;
}
void PhysicsWorld3D::setGravity(Vec3 g) {
    impl_->gravity = g;
    impl_->world.setGravity(phys::B(g));
    for (phys::Body3D* b : impl_->bodies)
        impl_->applyGravity(*b);
}
int PhysicsWorld3D::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}
int PhysicsWorld3D::colliderCount() const {
    return static_cast<int>(impl_->shapes.size());
}
int PhysicsWorld3D::touchingPairCount() const {
    return static_cast<int>(impl_->contacts.touchingPairs());
}

Vec3 Physics::gravity() {
    return App::current().Get<PhysicsWorld3D>().gravity();
}
void Physics::setGravity(Vec3 g) {
    App::current().Get<PhysicsWorld3D>().setGravity(g);
}

}  // namespace eng

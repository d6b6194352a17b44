// The 3D world on Bullet: bodies and collision objects kept in step with the components and
// transforms, contact gathering (kinematic-static pairs included), rays.
// Deriving from Bullet's shapes emits their inline members here, where GCC 12 misreads one
// of them (btBoxShape::getPlane) as reading an uninitialised vector.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>

#include "engine/physics/Contacts.h"
#include "engine/physics/Physics3D.h"
#include "engine/physics/Picking.h"

namespace eng {
namespace phys {

namespace {

btVector3 B(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 V(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
btQuaternion B(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat V(const btQuaternion& q) {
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

ShapeKey3 KeyOf(const Collider& c) {
    ShapeKey3 k;
    k.trigger = c.isTrigger;
    switch (c.kind()) {
        case Collider::Kind::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            k.center = b.center;
            k.size = b.size;
            break;
        }
        case Collider::Kind::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            break;
        }
        case Collider::Kind::Capsule: {
            auto& s = static_cast<const CapsuleCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            k.height = s.height;
            k.direction = s.direction;
            break;
        }
        default:
            break;
    }
    return k;
}

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Bounds reach this far beyond a shape's faces. A box resting flush on another lies a rounding
// error away from it; the compound of a body tests its children's bounds against the other
// shape's without the broadphase's allowance, so flush pairs would otherwise never be measured.
// Only the bounds grow: the surfaces that collide and that rays hit stay where they are.
constexpr float kBoundsSkin = 0.5f * PhysicsWorld3D::kContactSkin;

// Bullet rounds a box's edges with its collision margin. Rounded edges end a floor contact while
// the character still overlaps the floor's top, and its side face then catches him as he falls;
// boxes keep square edges (a margin well inside the contact skin).
constexpr float kBoxMargin = 0.1f * PhysicsWorld3D::kContactSkin;

template <class Shape>
struct Skinned : Shape {
    using Shape::Shape;
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        Shape::getAabb(t, lo, hi);
        const btVector3 skin(kBoundsSkin, kBoundsSkin, kBoundsSkin);
        lo -= skin;
        hi += skin;
    }
};

}  // namespace

struct Body3D;

struct Shape3D {
    Collider* comp = nullptr;
    World3DImpl* world = nullptr;
    uint32_t slot = 0;
    size_t index = 0;
    Body3D* body = nullptr;               // the body it moves with
    btCollisionShape* shape = nullptr;    // owned
    btCollisionObject* object = nullptr;  // own object: static collider, or trigger on a body
    btTransform local = btTransform::getIdentity();  // pose in the body's frame
    ShapeKey3 applied;
    Vec3 appliedScale{1, 1, 1};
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
    btRigidBody* rb = nullptr;
    btCompoundShape compound{true, 4};
    std::vector<Shape3D*> solids;    // compound children in order
    std::vector<Shape3D*> triggers;  // own objects that follow the body
    size_t index = 0;
    uint64_t version = 0;
    bool appliedKinematic = false, appliedGravity = true;
    RigidbodyConstraints appliedConstraints = RigidbodyConstraints::None;
    float appliedMass = 1, appliedDrag = 0, appliedAngDrag = 0;
    Vec3 pendingDv, pendingDw, pendingAngularImpulse;
    bool compoundDirty = true;
    bool added = false;
};

struct World3DImpl {
    App& app;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSphereShape placeholder{0.001f};
    ContactBook contacts{false, 1024};
    std::vector<Body3D*> bodies;
    std::vector<Shape3D*> shapes;
    Vec3 gravity{0, -9.81f, 0};

    explicit World3DImpl(App& a) : app(a) {
        world.setGravity(B(gravity));
        // Flush boxes: the box-box routine reports nothing at zero distance; the general convex
        // routine reports points within the breaking threshold.
        dispatcher.registerCollisionCreateFunc(
            BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
            config.getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE,
                                                   CONVEX_HULL_SHAPE_PROXYTYPE));
    }

    ~World3DImpl() {
        contacts.tearDown();
        for (Shape3D* s : shapes) {
            if (s->object) {
                world.removeCollisionObject(s->object);
                delete s->object;
            }
            delete s->shape;
            s->comp->impl_ = nullptr;
            delete s;
        }
        for (Body3D* b : bodies) {
            if (b->added) world.removeRigidBody(b->rb);
            delete b->rb;
            b->comp->impl_ = nullptr;
            delete b;
        }
    }

    static btTransform PoseOf(const Transform& tf) {
        return btTransform(B(tf.rotation()), B(tf.position()));
    }

    // ---------------- bodies ----------------

    void addBody(Rigidbody* r) {
        auto* b = new Body3D;
        b->comp = r;
        b->world = this;
        btRigidBody::btRigidBodyConstructionInfo info(r->isKinematic() ? 0 : r->mass, nullptr,
                                                      &placeholder);
        b->rb = new btRigidBody(info);
        b->rb->setUserIndex(kTagBody);
        b->rb->setUserPointer(b);
        b->rb->setWorldTransform(PoseOf(r->object().transform()));
        b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
        b->rb->setActivationState(DISABLE_DEACTIVATION);
        b->version = r->object().transform().poseVersion();
        b->index = bodies.size();
        bodies.push_back(b);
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

    void removeBody(Rigidbody* r) {
        Body3D* b = r->impl_;
        if (!b) return;
        r->velocity_ = V(b->rb->getLinearVelocity());
        r->angularVelocity_ = V(b->rb->getAngularVelocity());
        r->impl_ = nullptr;
        if (b->added) world.removeRigidBody(b->rb);
        std::vector<Shape3D*> moved = b->solids;
        moved.insert(moved.end(), b->triggers.begin(), b->triggers.end());
        for (Shape3D* s : moved)
            detachShape(*s);
        delete b->rb;
        SwapErase(bodies, b);
        delete b;
        for (Shape3D* s : moved)
            attachShape(s);
    }

    void rebuildCompound(Body3D& b) {
        b.compoundDirty = false;
        while (b.compound.getNumChildShapes() > 0)
            b.compound.removeChildShapeByIndex(0);
        for (Shape3D* s : b.solids)
            b.compound.addChildShape(s->local, s->shape);
        if (b.added) {
            world.removeRigidBody(b.rb);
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

    // Size of the box around a body's solid colliders (their faces, not their grown bounds).
    static btVector3 innerExtent(Body3D& b) {
        btVector3 lo, hi;
        b.compound.getAabb(btTransform::getIdentity(), lo, hi);
        return hi - lo - btVector3(2, 2, 2) * kBoundsSkin;
    }

    void addToWorld(Body3D& b) {
        int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
        if (b.solids.empty()) group = mask = 0;  // a body without solid colliders meets nothing
        world.addRigidBody(b.rb, group, mask);
        b.added = true;
        applyGravity(b);
    }

    void applyGravity(Body3D& b) {
        if (b.comp->useGravity) {
            b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(B(gravity));
        } else {
            b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(btVector3(0, 0, 0));
        }
    }

    void updateMass(Body3D& b) {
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

    void applySettings(Body3D& b, bool force) {
        Rigidbody& r = *b.comp;
        bool readd = force || b.compoundDirty;
        if (r.isKinematic() != b.appliedKinematic) {
            b.appliedKinematic = r.isKinematic();
            int flags = b.rb->getCollisionFlags();
            if (r.isKinematic()) {
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                b.rb->setLinearVelocity(btVector3(0, 0, 0));
                b.rb->setAngularVelocity(btVector3(0, 0, 0));
            } else {
                flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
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
                if (b.added) world.removeRigidBody(b.rb);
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

    void syncBody(Body3D& b) {
        applySettings(b, false);
        Rigidbody& r = *b.comp;
        Transform& tf = r.object().transform();
        uint64_t v = tf.poseVersion();
        if (v != b.version) {
            b.version = v;
            btTransform t = PoseOf(tf);
            b.rb->setWorldTransform(t);
            if (!r.isKinematic()) b.rb->setInterpolationWorldTransform(t);
            // Rescaled with its object: rebuild (rebuilding reorders the lists, so gather first).
            Vec3 scale = Abs(tf.lossyScale());
            auto stale = [&](Shape3D* s) {
                return &s->comp->object() == &r.object() && scale != s->appliedScale;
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
            if (b.pendingAngularImpulse != Vec3{})
                b.rb->applyTorqueImpulse(B(b.pendingAngularImpulse));
        }
        b.pendingDv = b.pendingDw = b.pendingAngularImpulse = {};
        for (Shape3D* s : b.triggers)
            s->object->setWorldTransform(b.rb->getWorldTransform() * s->local);
    }

    void writeBack(Body3D& b) {
        if (b.comp->isKinematic()) return;
        Transform& tf = b.comp->object().transform();
        const btTransform& t = b.rb->getWorldTransform();
        tf.setPositionAndRotation(V(t.getOrigin()), V(t.getRotation()));
        b.version = tf.poseVersion();
    }

    // ---------------- shapes ----------------

    void addShape(Collider* c) {
        auto* s = new Shape3D;
        s->comp = c;
        s->world = this;
        s->slot = contacts.addCollider(c, &c->object());
        s->index = shapes.size();
        shapes.push_back(s);
        c->impl_ = s;
        attachShape(s);
    }

    void removeShape(Collider* c) {
        Shape3D* s = c->impl_;
        if (!s) return;
        contacts.endContacts(s->slot);
        detachShape(*s);
        delete s->shape;
        contacts.releaseCollider(s->slot);
        SwapErase(shapes, s);
        c->impl_ = nullptr;
        delete s;
    }

    void detachShape(Shape3D& s) {
        if (s.object) {
            world.removeCollisionObject(s.object);
            delete s.object;
            s.object = nullptr;
        }
        if (s.body) {
            auto& solids = s.body->solids;
            auto& triggers = s.body->triggers;
            if (std::find(solids.begin(), solids.end(), &s) != solids.end()) {
                solids.erase(std::remove(solids.begin(), solids.end(), &s), solids.end());
                s.body->compoundDirty = true;
                if (s.body->rb && s.body->comp->impl_) applySettings(*s.body, false);
            }
            triggers.erase(std::remove(triggers.begin(), triggers.end(), &s), triggers.end());
            s.body = nullptr;
        }
    }

    void buildShape(Shape3D& s) {
        Collider& c = *s.comp;
        Transform& tf = c.object().transform();
        s.applied = KeyOf(c);
        s.version = tf.poseVersion();
        Vec3 sc = Abs(tf.lossyScale());
        s.appliedScale = sc;
        delete s.shape;
        s.shape = nullptr;
        s.kind = c.kind();
        Vec3 center;
        switch (c.kind()) {
            case Collider::Kind::Box: {
                auto& b = static_cast<BoxCollider&>(c);
                center = b.center;
                Vec3 h = Abs(b.size.scaled(sc)) * 0.5f;
                h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
                s.half = h;
                auto* box = new Skinned<btBoxShape>(B(h));
                box->setMargin(kBoxMargin);
                s.shape = box;
                break;
            }
            case Collider::Kind::Sphere: {
                auto& sp = static_cast<SphereCollider&>(c);
                center = sp.center;
                s.radius =
                    std::max(1e-3f, std::fabs(sp.radius) * std::max(sc.x, std::max(sc.y, sc.z)));
                s.shape = new Skinned<btSphereShape>(s.radius);
                break;
            }
            case Collider::Kind::Capsule: {
                auto& cp = static_cast<CapsuleCollider&>(c);
                center = cp.center;
                int axis = std::clamp(cp.direction, 0, 2);
                float axisScale = axis == 0 ? sc.x : axis == 1 ? sc.y : sc.z;
                float radScale = axis == 0   ? std::max(sc.y, sc.z)
                                 : axis == 1 ? std::max(sc.x, sc.z)
                                             : std::max(sc.x, sc.y);
                float r = std::max(1e-3f, std::fabs(cp.radius) * radScale);
                float line = std::max(0.0f, std::fabs(cp.height) * axisScale - 2 * r);
                s.radius = r;
                s.halfLine = line / 2;
                s.axis = axis;
                if (axis == 0)
                    s.shape = new Skinned<btCapsuleShapeX>(r, line);
                else if (axis == 2)
                    s.shape = new Skinned<btCapsuleShapeZ>(r, line);
                else
                    s.shape = new Skinned<btCapsuleShape>(r, line);
                break;
            }
            default:
                s.shape = new btSphereShape(1e-3f);
                break;
        }
        // World pose of the shape: the object's pose with the centre offset.
        Pose pose = tf.worldPose();
        Vec3 centerWorld = pose.TransformPoint(center);
        btTransform worldPose(B(pose.rotation), B(centerWorld));
        if (s.body) {
            s.local = s.body->rb->getWorldTransform().inverse() * worldPose;
        } else {
            s.local = btTransform::getIdentity();
        }
        if (!s.body || c.isTrigger) {
            s.object = new btCollisionObject;
            s.object->setCollisionShape(s.shape);
            s.object->setUserIndex(kTagShape);
            s.object->setUserPointer(&s);
            s.object->setWorldTransform(s.body ? s.body->rb->getWorldTransform() * s.local
                                               : worldPose);
            int flags = 0;
            if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            if (s.body) {
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                s.object->setActivationState(DISABLE_DEACTIVATION);
                s.object->setCollisionFlags(flags);
                s.object->setIgnoreCollisionCheck(s.body->rb, true);
                s.body->rb->setIgnoreCollisionCheck(s.object, true);
                world.addCollisionObject(s.object, btBroadphaseProxy::DefaultFilter,
                                         btBroadphaseProxy::AllFilter);
            } else {
                flags |= btCollisionObject::CF_STATIC_OBJECT;
                s.object->setCollisionFlags(flags);
                world.addCollisionObject(s.object, btBroadphaseProxy::StaticFilter,
                                         btBroadphaseProxy::AllFilter);
            }
        }
    }

    void attachShape(Shape3D* s) {
        detachShape(*s);
        Rigidbody* rb = FindBodyInWorld<Rigidbody>(*s->comp);
        s->body = rb ? rb->impl_ : nullptr;
        contacts.setBodyObject(s->slot, rb ? &rb->object() : nullptr);
        buildShape(*s);
        if (s->body) {
            if (s->comp->isTrigger) {
                s->body->triggers.push_back(s);
            } else {
                s->body->solids.push_back(s);
                s->body->compoundDirty = true;
                applySettings(*s->body, false);
            }
        }
    }

    void rebuildShape(Shape3D& s) { attachShape(&s); }

    void syncShape(Shape3D& s) {
        if (!(KeyOf(*s.comp) == s.applied)) {
            rebuildShape(s);
            return;
        }
        Transform& tf = s.comp->object().transform();
        uint64_t v = tf.poseVersion();
        if (v == s.version) return;
        if (!s.body || &s.comp->object() != &s.body->comp->object()) {
            // Re-parented under (or away from) a body: move onto the body it belongs to now.
            Rigidbody* rb = FindBodyInWorld<Rigidbody>(*s.comp);
            if ((rb ? rb->impl_ : nullptr) != s.body) {
                rebuildShape(s);
                return;
            }
        }
        if (!s.body) {
            s.version = v;
            if (Abs(tf.lossyScale()) != s.appliedScale) {
                rebuildShape(s);
                return;
            }
            Pose pose = tf.worldPose();
            btTransform t(B(pose.rotation), B(pose.TransformPoint(s.applied.center)));
            s.object->setWorldTransform(t);
            world.updateSingleAabb(s.object);
        } else if (&s.comp->object() != &s.body->comp->object()) {
            // A child collider: rebuild only when it moved relative to its body.
            s.version = v;
            Pose pose = tf.worldPose();
            btTransform worldPose(B(pose.rotation), B(pose.TransformPoint(s.applied.center)));
            btTransform local = PoseOf(s.body->comp->object().transform()).inverse() * worldPose;
            if ((local.getOrigin() - s.local.getOrigin()).length() > 1e-4f ||
                !(V(local.getRotation()).approx(V(s.local.getRotation()))) ||
                Abs(tf.lossyScale()) != s.appliedScale)
                rebuildShape(s);
        }
    }

    // The shape of a collision object; for a body, its compound child `index`.
    Shape3D* shapeOf(const btCollisionObject* o, int index) const {
        if (o->getUserIndex() == kTagShape) return static_cast<Shape3D*>(o->getUserPointer());
        if (o->getUserIndex() != kTagBody) return nullptr;
        auto* b = static_cast<Body3D*>(o->getUserPointer());
        if (b->solids.empty()) return nullptr;
        if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
        return b->solids[0];
    }

    btTransform shapeWorld(const Shape3D& s) const {
        if (s.object) return s.object->getWorldTransform();
        return s.body->rb->getWorldTransform() * s.local;
    }

    bool containsPoint(const Shape3D& s, const btVector3& p) const {
        btVector3 l = shapeWorld(s).inverse() * p;
        switch (s.kind) {
            case Collider::Kind::Box:
                return std::fabs(l.x()) <= s.half.x && std::fabs(l.y()) <= s.half.y &&
                       std::fabs(l.z()) <= s.half.z;
            case Collider::Kind::Sphere:
                return l.length() <= s.radius;
            case Collider::Kind::Capsule: {
                float a = static_cast<float>(l[s.axis]);
                a = std::clamp(a, -s.halfLine, s.halfLine);
                btVector3 c(0, 0, 0);
                c[s.axis] = a;
                return (l - c).length() <= s.radius;
            }
            default:
                return false;
        }
    }

    // ---------------- stepping ----------------

    void step(float dt) {
        for (size_t i = 0; i < shapes.size(); ++i)
            syncShape(*shapes[i]);
        for (Body3D* b : bodies)
            syncBody(*b);
        world.stepSimulation(dt, 0, dt);
        for (Body3D* b : bodies)
            writeBack(*b);
        gather();
    }

    static Vec3 PointVelocity(const btCollisionObject* o, const btVector3& p) {
        const btRigidBody* rb = btRigidBody::upcast(o);
        if (!rb) return {};
        return V(rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition()));
    }

    void gather() {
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
                bool trigger = s0->comp->isTrigger || s1->comp->isTrigger;
                btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                Vec3 p = V(mid);
                Vec3 rel = PointVelocity(o0, mid) - PointVelocity(o1, mid);
                contacts.touch(s0->slot, s1->slot, trigger, V(pt.m_normalWorldOnB), &p,
                               trigger ? 0 : 1, rel);
            }
        }
        contacts.endStep();
    }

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

    bool linecast(Vec3 from, Vec3 to, int mask, RaycastHit& out) {
        out = RaycastHit{};
        btVector3 a = B(from), b = B(to);
        if ((b - a).length2() < 1e-12f) return false;
        RayQuery q;
        q.w = this;
        q.mask = mask;
        q.from = a;
        world.rayTest(a, b, q);
        if (!q.best) return false;
        Shape3D& s = *q.best;
        out.collider = s.comp;
        out.object = &s.comp->object();
        out.transform = &s.comp->object().transform();
        out.rigidbody = s.body ? s.body->comp : nullptr;
        out.point = V(a.lerp(b, q.m_closestHitFraction));
        out.normal = V(q.normal.normalized());
        out.distance = static_cast<float>((b - a).length() * q.m_closestHitFraction);
        return true;
    }

    bool raycast(Vec3 origin, Vec3 dir, float maxDistance, int mask, RaycastHit& out) {
        out = RaycastHit{};
        Vec3 d = dir.normalized();
        if (d.length() == 0 || !(maxDistance > 0)) return false;
        if (!(maxDistance < 1e5f)) maxDistance = 1e5f;
        return linecast(origin, origin + d * maxDistance, mask, out);
    }
};

Object* PickWorld3D(App& app, Vec2 p, float& z) {
    auto* w = app.Find<PhysicsWorld3D>();
    if (!w) return nullptr;
    RaycastHit hit;
    if (!w->impl().linecast({p.x, p.y, 1000}, {p.x, p.y, -1000}, ~0, hit)) return nullptr;
    z = hit.point.z;
    return hit.object;
}

bool Linecast3DForParticles(App& app, Vec3 from, Vec3 to, int mask, RaycastHit& out) {
    auto* w = app.Find<PhysicsWorld3D>();
    if (!w) return false;
    return w->impl().linecast(from, to, mask, out);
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
bool PhysicsWorld3D::Raycast(Vec3 o, Vec3 d, float dist, int mask, RaycastHit& out) {
    return impl_->raycast(o, d, dist, mask, out);
}
bool PhysicsWorld3D::Linecast(Vec3 from, Vec3 to, int mask, RaycastHit& out) {
    return impl_->linecast(from, to, mask, out);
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

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                      RaycastHit& out) {
    return App::current().Get<PhysicsWorld3D>().Raycast(origin, direction, maxDistance, layerMask,
                                                        out);
}
Vec3 Physics::gravity() {
    return App::current().Get<PhysicsWorld3D>().gravity();
}
void Physics::setGravity(Vec3 g) {
    App::current().Get<PhysicsWorld3D>().setGravity(g);
}

// ---------------- Rigidbody ----------------

void Rigidbody::setKinematic(bool on) {
    isKinematic_ = on;
}
void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
}

Vec3 Rigidbody::velocity() const {
    return impl_ ? phys::V(impl_->rb->getLinearVelocity()) : velocity_;
}
void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (impl_ && !isKinematic_)
        impl_->rb->setLinearVelocity(phys::B(v) * impl_->rb->getLinearFactor());
}
Vec3 Rigidbody::angularVelocity() const {
    return impl_ ? phys::V(impl_->rb->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (impl_ && !isKinematic_)
        impl_->rb->setAngularVelocity(phys::B(w) * impl_->rb->getAngularFactor());
}
Vec3 Rigidbody::position() const {
    return impl_ ? phys::V(impl_->rb->getWorldTransform().getOrigin())
                 : object().transform().position();
}
Quat Rigidbody::rotation() const {
    return impl_ ? phys::V(impl_->rb->getWorldTransform().getRotation())
                 : object().transform().rotation();
}
void Rigidbody::MovePosition(Vec3 p) {
    object().transform().setPosition(p);
}
void Rigidbody::MoveRotation(Quat q) {
    object().transform().setRotation(q);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    if (isKinematic_ || !impl_) return;
    float m = std::max(mass, 1e-4f), dt = Time::fixedDeltaTime();
    switch (mode) {
        case ForceMode::Force:
            impl_->pendingDv += f * (dt / m);
            break;
        case ForceMode::Acceleration:
            impl_->pendingDv += f * dt;
            break;
        case ForceMode::Impulse:
            impl_->pendingDv += f / m;
            break;
        case ForceMode::VelocityChange:
            impl_->pendingDv += f;
            break;
    }
}
void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    if (isKinematic_ || !impl_) return;
    AddForce(f, mode);
    float m = std::max(mass, 1e-4f), dt = Time::fixedDeltaTime();
    Vec3 impulse = mode == ForceMode::Force          ? f * dt
                   : mode == ForceMode::Acceleration ? f * (dt * m)
                   : mode == ForceMode::Impulse      ? f
                                                     : f * m;
    Vec3 r = p - phys::V(impl_->rb->getCenterOfMassPosition());
    impl_->pendingAngularImpulse += r.cross(impulse);
}
void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    if (isKinematic_ || !impl_) return;
    float dt = Time::fixedDeltaTime();
    switch (mode) {
        case ForceMode::Force:
            impl_->pendingAngularImpulse += t * dt;
            break;
        case ForceMode::Acceleration:
            impl_->pendingDw += t * dt;
            break;
        case ForceMode::Impulse:
            impl_->pendingAngularImpulse += t;
            break;
        case ForceMode::VelocityChange:
            impl_->pendingDw += t;
            break;
    }
}
void Rigidbody::WakeUp() {
    if (impl_) impl_->rb->activate(true);
}

void Rigidbody::OnEnable() {
    App::current().Get<PhysicsWorld3D>().impl().addBody(this);
}
void Rigidbody::OnDisable() {
    if (impl_) impl_->world->removeBody(this);
}
Rigidbody::~Rigidbody() {
    if (impl_) impl_->world->removeBody(this);
}
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("constraints", &Rigidbody::constraints_)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("velocity", &Rigidbody::velocity_);
}

// ---------------- colliders ----------------

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &object().transform(); t; t = t->parent())
        if (auto* rb = t->object().GetComponent<Rigidbody>()) return rb;
    return nullptr;
}
void Collider::OnEnable() {
    App::current().Get<PhysicsWorld3D>().impl().addShape(this);
}
void Collider::OnDisable() {
    if (impl_) impl_->world->removeShape(this);
}
Collider::~Collider() {
    if (impl_) impl_->world->removeShape(this);
}
void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger);
}
void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>("Collider")
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size);
}
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>("Collider")
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
}
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>("Collider")
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

ENG_COMPONENT(Rigidbody)
ENG_COMPONENT(Collider)
ENG_COMPONENT(BoxCollider)
ENG_COMPONENT(SphereCollider)
ENG_COMPONENT(CapsuleCollider)

}  // namespace eng

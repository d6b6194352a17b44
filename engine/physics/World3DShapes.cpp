// Colliders as Bullet shapes: boxes, spheres and capsules built at the collider's scale, kept
// on their body's compound or on an object of their own, and tested against points.
// Deriving from Bullet's shapes emits their inline members here, where GCC 12 misreads one
// of them (btBoxShape::getPlane) as reading an uninitialised vector.
#include "engine/physics/BulletHeaders.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/physics/ColliderRecords.h"
#include "engine/physics/Physics3D.h"
#include "engine/physics/World3DImpl.h"

namespace eng {
namespace phys {

namespace {

// Snapshot of the collider fields a shape is built from. syncShape compares it with the one kept
// at the last build, so a new field that affects the shape must be added here and to ShapeKey3, or
// edits to it go unnoticed.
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

// Bullet rounds a box's edges with its collision margin. Rounded edges end a floor contact while
// the character still overlaps the floor's top, and its side face then catches him as he falls;
// boxes keep square edges (a margin well inside the contact skin).
constexpr float kBoxMargin = 0.1f * PhysicsWorld3D::kContactSkin;

// Wraps any Bullet shape and changes its bounds alone. Each side grows by kBoundsSkin, half the
// contact skin, so each axis becomes one full contact skin longer.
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

void World3DImpl::addShape(Collider* c) {
    attachShape(ColliderRecords::Enter(*this, shapes, c));
}

void World3DImpl::removeShape(Collider* c, bool quietly) {
    // Its shape goes with the record, once no body's compound holds it.
    ColliderRecords::Leave(contacts, shapes, c, quietly, [this](Shape3D& s) { detachShape(s); });
}

void World3DImpl::detachShape(Shape3D& s) {
    // The own object points at s.shape without owning it, so it leaves the world before the shape
    // can be replaced.
    s.object.reset();
    if (s.body) {
        auto& solids = s.body->solids;
        auto& triggers = s.body->triggers;
        // Only solids are compound children; taking a trigger off a body leaves the compound as it
        // is.
        if (std::find(solids.begin(), solids.end(), &s) != solids.end()) {
            solids.erase(std::remove(solids.begin(), solids.end(), &s), solids.end());
            s.body->compoundDirty = true;
            if (s.body->rb && s.body->comp->impl_) applySettings(*s.body, false);
        }
        triggers.erase(std::remove(triggers.begin(), triggers.end(), &s), triggers.end());
        s.body = nullptr;
    }
}

// Expects s.body to be settled already: it decides the local pose and whether the shape gets an
// object of its own.
void World3DImpl::buildShape(Shape3D& s) {
    Collider& c = *s.comp;
    Transform& tf = c.object().transform();
    s.applied = KeyOf(c);
    s.version = tf.poseVersion();
    // BuildScale reads the previous appliedScale and `sized`, so it has to run before both are
    // overwritten below.
    Vec3 sc = BuildScale(s, Abs(tf.lossyScale()));
    s.appliedScale = sc;
    s.sized = true;
    s.kind = c.kind();
    Vec3 center;
    switch (c.kind()) {
        case Collider::Kind::Box: {
            auto& b = static_cast<BoxCollider&>(c);
            center = b.center;
            Vec3 h = Abs(b.size.scaled(sc)) * 0.5f;
            // A size or scale of 0 still gives a box with some thickness.
            h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
            s.half = h;
            auto box = std::make_unique<Skinned<btBoxShape>>(B(h));
            box->setMargin(kBoxMargin);
            s.shape = std::move(box);
            break;
        }
        case Collider::Kind::Sphere: {
            auto& sp = static_cast<SphereCollider&>(c);
            center = sp.center;
            // A sphere cannot stretch along one axis, so the largest scale counts: radius 0.5 at
            // scale (1, 2, 1) gives 1.
            s.radius = std::max(1e-3f, std::fabs(sp.radius) * std::max(sc.x, std::max(sc.y, sc.z)));
            s.shape = std::make_unique<Skinned<btSphereShape>>(s.radius);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cp = static_cast<CapsuleCollider&>(c);
            center = cp.center;
            int axis = std::clamp(cp.direction, 0, 2);
            float axisScale = axis == 0 ? sc.x : axis == 1 ? sc.y : sc.z;
            // The radius follows the larger scale of the two axes across the capsule, the line the
            // scale along it.
            float radScale = axis == 0   ? std::max(sc.y, sc.z)
                             : axis == 1 ? std::max(sc.x, sc.z)
                                         : std::max(sc.x, sc.y);
            float r = std::max(1e-3f, std::fabs(cp.radius) * radScale);
            // Height includes both round caps, while Bullet wants only the line between their
            // centres. Height 2 with radius 0.5 gives a line of 1; height 0.5 gives 0, which
            // leaves a sphere.
            float line = std::max(0.0f, std::fabs(cp.height) * axisScale - 2 * r);
            s.radius = r;
            s.halfLine = line / 2;
            s.axis = axis;
            if (axis == 0)
                s.shape = std::make_unique<Skinned<btCapsuleShapeX>>(r, line);
            else if (axis == 2)
                s.shape = std::make_unique<Skinned<btCapsuleShapeZ>>(r, line);
            else
                s.shape = std::make_unique<Skinned<btCapsuleShape>>(r, line);
            break;
        }
        default:
            s.shape = std::make_unique<btSphereShape>(1e-3f);
            break;
    }
    // World pose of the shape: the object's pose with the centre offset.
    Pose pose = tf.worldPose();
    Vec3 centerWorld = pose.TransformPoint(center);
    btTransform worldPose(B(pose.rotation), B(centerWorld));
    if (s.body) {
        // Pose relative to the body, which shapeWorld multiplies back. With an unrotated body at
        // (1, 0, 0), a centre at (1, 2, 0) is stored as (0, 2, 0).
        s.local = s.body->rb->getWorldTransform().inverse() * worldPose;
    } else {
        s.local = btTransform::getIdentity();
    }
    // Solids on a body collide through its compound; static colliders and all triggers need their
    // own object.
    if (!s.body || c.isTrigger) {
        s.object = MakeInWorld<btCollisionObject>(world);
        s.object->setCollisionShape(s.shape.get());
        // The tag tells shapeOf which type the user pointer has. The record must keep its address
        // while the object lives.
        s.object->setUserIndex(kTagShape);
        s.object->setUserPointer(&s);
        s.object->setWorldTransform(s.body ? s.body->rb->getWorldTransform() * s.local : worldPose);
        int flags = 0;
        if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (s.body) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            // Keeps the trigger active when nothing moves, as Bullet skips pairs in which both
            // objects sleep.
            s.object->setActivationState(DISABLE_DEACTIVATION);
            s.object->setCollisionFlags(flags);
            // Set on both sides, so that a trigger never pairs with the body carrying it.
            s.object->setIgnoreCollisionCheck(s.body->rb.get(), true);
            s.body->rb->setIgnoreCollisionCheck(s.object.get(), true);
            world.addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter,
                                     btBroadphaseProxy::AllFilter);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            s.object->setCollisionFlags(flags);
            world.addCollisionObject(s.object.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter);
        }
    }
}

// Order matters: detach while s->body still names the old body, find the new one, build against
// it, then join its lists. Since rebuildShape comes here too, a rebuilt solid moves to the end of
// `solids`.
void World3DImpl::attachShape(Shape3D* s) {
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

// Taken per axis: a kinematic body's shape built at (1, 1, 1) with the object now at (0.5, 2, 1)
// gets (1, 2, 1). A first build has nothing to hold on to and takes `now`.
Vec3 World3DImpl::BuildScale(const Shape3D& s, Vec3 now) {
    if (!s.sized || !s.body || !s.body->comp->isKinematic()) return now;
    return {std::max(now.x, s.appliedScale.x), std::max(now.y, s.appliedScale.y),
            std::max(now.z, s.appliedScale.z)};
}

// Checks run from edited fields to pose version to a change of body, and only then to movement, so
// an untouched collider returns early.
void World3DImpl::syncShape(Shape3D& s) {
    if (!(KeyOf(*s.comp) == s.applied)) {
        rebuildShape(s);
        return;
    }
    Transform& tf = s.comp->object().transform();
    uint64_t v = tf.poseVersion();
    if (v == s.version) return;
    if (!s.body || &s.comp->object() != &s.body->comp->object()) {
        // Re-parented under (or away from) a body: move onto the body it belongs to now.
        if (ColliderRecords::BelongsElsewhere<Rigidbody>(s)) {
            rebuildShape(s);
            return;
        }
    }
    if (!s.body) {
        s.version = v;
        // A plain move only shifts the existing object; a new scale needs a new shape.
        if (ScaleStale(s, Abs(tf.lossyScale()))) {
            rebuildShape(s);
            return;
        }
        Pose pose = tf.worldPose();
        btTransform t(B(pose.rotation), B(pose.TransformPoint(s.applied.center)));
        s.object->setWorldTransform(t);
        // Refreshes the broadphase bounds at once, so rays cast before the next step find the
        // collider at its new place.
        world.updateSingleAabb(s.object.get());
    } else if (&s.comp->object() != &s.body->comp->object()) {
        // A child collider: rebuild only when it moved relative to its body.
        s.version = v;
        Pose pose = tf.worldPose();
        btTransform worldPose(B(pose.rotation), B(pose.TransformPoint(s.applied.center)));
        // Both poses come from Transforms, so motion shared with the body cancels out: if both
        // move 5 along x, `local` is unchanged and nothing is rebuilt.
        btTransform local = PoseOf(s.body->comp->object().transform()).inverse() * worldPose;
        if ((local.getOrigin() - s.local.getOrigin()).length() > 1e-4f ||
            !(V(local.getRotation()).approx(V(s.local.getRotation()))) ||
            ScaleStale(s, Abs(tf.lossyScale())))
            rebuildShape(s);
    }
}

Shape3D* World3DImpl::shapeOf(const btCollisionObject* o, int index) const {
    if (o->getUserIndex() == kTagShape) return static_cast<Shape3D*>(o->getUserPointer());
    if (o->getUserIndex() != kTagBody) return nullptr;
    auto* b = static_cast<Body3D*>(o->getUserPointer());
    if (b->solids.empty()) return nullptr;
    // Valid only while `solids` has the same order as the compound's children.
    if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
    // An index outside the list, such as the -1 RayQuery passes without shape info, falls back to
    // the first solid.
    return b->solids[0];
}

// A shape without its own object must be a solid on a body, or s.body would be null here.
btTransform World3DImpl::shapeWorld(const Shape3D& s) const {
    if (s.object) return s.object->getWorldTransform();
    return s.body->rb->getWorldTransform() * s.local;
}

// Moves the point into the shape's frame and tests the scaled dimensions without the bounds skin;
// a point exactly on the surface counts as inside.
bool World3DImpl::containsPoint(const Shape3D& s, const btVector3& p) const {
    btVector3 l = shapeWorld(s).inverse() * p;
    switch (s.kind) {
        case Collider::Kind::Box:
            return std::fabs(l.x()) <= s.half.x && std::fabs(l.y()) <= s.half.y &&
                   std::fabs(l.z()) <= s.half.z;
        case Collider::Kind::Sphere:
            return l.length() <= s.radius;
        case Collider::Kind::Capsule: {
            float a = static_cast<float>(l[s.axis]);
            // Finds the nearest point of the capsule's line: with halfLine 0.5, a point 2 along
            // the axis is measured from 0.5, a distance of 1.5.
            a = std::clamp(a, -s.halfLine, s.halfLine);
            btVector3 c(0, 0, 0);
            c[s.axis] = a;
            return (l - c).length() <= s.radius;
        }
        default:
            return false;
    }
}

}  // namespace phys
}  // namespace eng

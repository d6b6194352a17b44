// The 3D physics components: rigidbodies and colliders, their fields and the calls that reach
// the live Bullet objects.
// Deriving from Bullet's shapes emits their inline members here, where GCC 12 misreads one
// of them (btBoxShape::getPlane) as reading an uninitialised vector.
#include "engine/physics/BulletHeaders.h"

#include "engine/physics/Physics3D.h"
#include "engine/physics/World3DImpl.h"

namespace eng {

// ---------------- Rigidbody ----------------

void Rigidbody::setKinematic(bool on) {
    // Only the flag changes here. The live body keeps its old mode, held in appliedKinematic,
    // until the settings are next applied, and velocity() checks for that gap.
    isKinematic_ = on;
}
void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
}

Vec3 Rigidbody::velocity() const {
    // Switched by code since the last step: what the next step starts from.
    if (impl_ && impl_->appliedKinematic != isKinematic_) return isKinematic_ ? Vec3{} : velocity_;
    return impl_ ? phys::V(impl_->rb->getLinearVelocity()) : velocity_;
}
void Rigidbody::setVelocity(Vec3 v) {
    // Stored even while kinematic, when nothing is sent to Bullet. After setVelocity({3, 0, 0})
    // and then setKinematic(false), velocity() already answers {3, 0, 0} although the live body
    // has not switched yet.
    velocity_ = v;
    // Bullet's linear factor scales each axis, so a factor of (1, 0, 1) turns (2, 5, 0) into (2,
    // 0, 0) and a blocked axis stays still.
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
// With a live body the answer is Bullet's pose, so an edit of the Transform shows here only once
// it has reached that body.
Vec3 Rigidbody::position() const {
    return impl_ ? phys::V(impl_->rb->getWorldTransform().getOrigin())
                 : object().transform().position();
}
Quat Rigidbody::rotation() const {
    return impl_ ? phys::V(impl_->rb->getWorldTransform().getRotation())
                 : object().transform().rotation();
}

// Nothing is sent to Bullet here: every mode is converted to a change of velocity and summed in
// pendingDv. Calls on a kinematic body, or one without a live body, are dropped, not kept for
// later.
void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    if (isKinematic_ || !impl_) return;
    // Reflect lets mass be 0, so the floor keeps the divisions below finite.
    float m = std::max(mass, 1e-4f), dt = Time::fixedDeltaTime();
    switch (mode) {
        case ForceMode::Force:
            // A force of 10 on a mass of 2 with a step of 0.02 adds 10 * 0.02 / 2 = 0.1 to the
            // velocity.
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
    // The turning part needs an impulse whatever the mode, so modes that ignore mass in AddForce
    // are multiplied by it here.
    Vec3 impulse = mode == ForceMode::Force          ? f * dt
                   : mode == ForceMode::Acceleration ? f * (dt * m)
                   : mode == ForceMode::Impulse      ? f
                                                     : f * m;
    // The lever arm starts at the centre of mass: an arm of (0, 1, 0) with an impulse of (2, 0, 0)
    // adds (0, 0, -2), and a push through the centre adds no turn.
    Vec3 r = p - phys::V(impl_->rb->getCenterOfMassPosition());
    impl_->pendingAngularImpulse += r.cross(impulse);
}
// Force and Impulse go to pendingAngularImpulse, which still depends on the body's inertia;
// Acceleration and VelocityChange go to pendingDw, already a change of angular velocity. The two
// sums must stay apart.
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
void Rigidbody::OnEnable() {
    App::current().Get<PhysicsWorld3D>().impl().addBody(this);
}
void Rigidbody::OnDisable() {
    if (impl_) impl_->world->removeBody(this);
}
Rigidbody::~Rigidbody() {
    // Catches a body still registered at destruction, whose record would otherwise keep a dangling
    // comp pointer.
    if (impl_) impl_->world->removeBody(this);
}
// "velocity" is bound to the stored velocity_, not to the live value that velocity() reads from
// Bullet.
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass, Between(0, 1e5))
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("constraints", &Rigidbody::constraints_)
        .field("drag", &Rigidbody::drag, AtLeast(0))
        .field("angularDrag", &Rigidbody::angularDrag, AtLeast(0))
        .field("velocity", &Rigidbody::velocity_);
}

// ---------------- colliders ----------------

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object and climbs, so the nearest Rigidbody wins
    // over one further up.
    for (const Transform* t = &object().transform(); t; t = t->parent())
        if (auto* rb = t->object().GetComponent<Rigidbody>()) return rb;
    return nullptr;
}
void Collider::OnEnable() {
    App::current().Get<PhysicsWorld3D>().impl().addShape(this);
}
void Collider::OnDisable() {
    // Switched off itself (not its object): no contact-ends, see removeShape.
    if (impl_) impl_->world->removeShape(this, !enabled());
}
Collider::~Collider() {
    if (impl_) impl_->world->removeShape(this);
}
void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger);
}
void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>("Collider")
        .field("center", &BoxCollider::center, Between(-1e4, 1e4))
        .field("size", &BoxCollider::size, Between(0, 1e4));
}
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>("Collider")
        .field("center", &SphereCollider::center, Between(-1e4, 1e4))
        .field("radius", &SphereCollider::radius, Between(0, 1e4));
}
// direction has no range here; buildShape clamps it to 0..2 before choosing an axis.
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>("Collider")
        .field("center", &CapsuleCollider::center, Between(-1e4, 1e4))
        .field("radius", &CapsuleCollider::radius, Between(0, 1e4))
        .field("height", &CapsuleCollider::height, Between(0, 1e4))
        .field("direction", &CapsuleCollider::direction);
}

ENG_COMPONENT(Rigidbody)
ENG_COMPONENT(Collider)
ENG_COMPONENT(BoxCollider)
ENG_COMPONENT(SphereCollider)
ENG_COMPONENT(CapsuleCollider)

}  // namespace eng

// The 2D physics components: rigidbodies, colliders and the hinge joint, their fields and
// the calls that reach the live Box2D objects.
#include <box2d/box2d.h>

#include <string>

#include "engine/physics/Physics2D.h"
#include "engine/physics/Picking.h"
#include "engine/physics/World2DImpl.h"

namespace eng {

// ---------------- Rigidbody2D ----------------

void Rigidbody2D::setBodyType(RigidbodyType2D t) {
    // Only the fields change here. The live body keeps its old type until syncBody brings it in
    // line with the component before a step.
    bodyType_ = t;
    // Kept in step with bodyType_ both ways. A flag left true after a switch to Dynamic would make
    // the next OnEnable turn the body Kinematic again.
    isKinematicField_ = t == RigidbodyType2D::Kinematic;
}
// Switching off only acts on a Kinematic body, which becomes Dynamic; a Static one stays Static.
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

// The live Box2D body answers while there is one. Without it the stored field does, holding the
// last value set or loaded.
Vec2 Rigidbody2D::velocity() const {
    return impl_ ? phys::V(impl_->body->GetLinearVelocity()) : velocity_;
}
void Rigidbody2D::setVelocity(Vec2 v) {
    velocity_ = v;
    if (impl_) {
        impl_->body->SetLinearVelocity(phys::B(v));
        // A zero velocity does not wake a sleeping body, so code that sets zero every frame lets
        // it rest. setAngularVelocity wakes it for any value.
        if (v.x != 0 || v.y != 0) impl_->body->SetAwake(true);
    }
}
// Degrees per second on this side, radians per second in Box2D; the stored field is in degrees
// too.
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
    // Both branches give radians, converted once. Box2D's angle is not wrapped, so one and a half
    // turns can read 540, while ZAngle stays within -180 to 180 degrees.
    return (impl_ ? impl_->body->GetAngle() : phys::ZAngle(object().transform().rotation())) *
           kRad2Deg;
}

// Adds up a velocity change in pendingDv instead of touching the body, so velocity() does not show
// it straight away. With force 10, mass 2 and a step of 0.02 s, Force adds 10 * 0.02 / 2 = 0.1,
// while an impulse adds 10 / 2 = 5.
void Rigidbody2D::AddForce(Vec2 f, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic || !impl_) return;
    // The mass field may be 0, so the floor keeps the divisions below finite.
    float m = std::max(mass, 1e-4f);
    impl_->pendingDv += mode == ForceMode2D::Force ? f * (Time::fixedDeltaTime() / m) : f / m;
}
void Rigidbody2D::AddForceAtPosition(Vec2 f, Vec2 p, ForceMode2D mode) {
    // AddForce and AddTorque check this themselves, but impl_ is also dereferenced here for the
    // centre of mass.
    if (bodyType_ != RigidbodyType2D::Dynamic || !impl_) return;
    AddForce(f, mode);
    Vec2 r = p - phys::V(impl_->body->GetWorldCenter());
    // The z part of r x f, positive counterclockwise: r = (1, 0) and f = (0, 2) give 2. AddTorque
    // expects degree units and converts back, so the factor passed to it cancels out.
    float torque = r.x * f.y - r.y * f.x;
    AddTorque(torque * kRad2Deg, mode);
}
void Rigidbody2D::AddTorque(float t, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic || !impl_) return;
    float inertia = impl_->body->GetInertia();
    // A body without rotational inertia cannot be turned by torque, and dividing by zero would
    // spoil pendingDw.
    if (inertia <= 0) return;
    float tr = t * kDeg2Rad;
    impl_->pendingDw +=
        mode == ForceMode2D::Force ? tr * Time::fixedDeltaTime() / inertia : tr / inertia;
}
void Rigidbody2D::OnEnable() {
    // Loaded data may set isKinematic alone and leave bodyType Dynamic, as the reflected fields
    // bypass setBodyType. The flag wins over Dynamic only; Static stays.
    if (isKinematicField_ && bodyType_ == RigidbodyType2D::Dynamic)
        bodyType_ = RigidbodyType2D::Kinematic;
    App::current().Get<PhysicsWorld2D>().impl().addBody(this);
}
void Rigidbody2D::OnDisable() {
    if (impl_) impl_->world->removeBody(this);
}
Rigidbody2D::~Rigidbody2D() {
    // Covers a component destroyed while still registered; Body2D::comp is a raw pointer and would
    // dangle.
    if (impl_) impl_->world->removeBody(this);
}

void Rigidbody2D::Reflect(TypeBuilder<Rigidbody2D>& t) {
    // "drag" and "linearDrag" are two names for the same member.
    t.field("bodyType", &Rigidbody2D::bodyType_)
        .field("isKinematic", &Rigidbody2D::isKinematicField_)
        .field("simulated", &Rigidbody2D::simulated_)
        .field("constraints", &Rigidbody2D::constraints_)
        .field("mass", &Rigidbody2D::mass, Between(0, 1e5))
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("drag", &Rigidbody2D::drag, AtLeast(0))
        .field("linearDrag", &Rigidbody2D::drag, AtLeast(0))
        .field("angularDrag", &Rigidbody2D::angularDrag, AtLeast(0))
        .field("velocity", &Rigidbody2D::velocity_);
}

// ---------------- colliders ----------------

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // The search starts at the collider's own object and climbs, so the nearest rigidbody wins.
    // Null means there is none up to the root.
    for (const Transform* t = &object().transform(); t; t = t->parent())
        if (auto* rb = t->object().GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}
bool Collider2D::OverlapPoint(Vec2 p) const {
    if (!impl_) return false;
    // A collider can own several fixtures, and one containing the world point is enough. Box2D's
    // edge and chain shapes have no inside and never match.
    for (const phys::FixturePtr& f : impl_->fixtures)
        if (f->TestPoint(phys::B(p))) return true;
    return false;
}
void Collider2D::OnEnable() {
    App::current().Get<PhysicsWorld2D>().impl().addShape(this);
}
void Collider2D::OnDisable() {
    // Switched off itself (not its object): no contact-ends, see removeShape.
    if (impl_) impl_->world->removeShape(this, !enabled());
}
Collider2D::~Collider2D() {
    // The derived part (size, radius, points) is already destroyed here, so removeShape must not
    // read it through comp.
    if (impl_) impl_->world->removeShape(this);
}
void Collider2D::Reflect(TypeBuilder<Collider2D>& t) {
    t.field("isTrigger", &Collider2D::isTrigger)
        .field("offset", &Collider2D::offset, Between(-1e4, 1e4))
        .field("density", &Collider2D::density, AtLeast(0))
        .field("friction", &Collider2D::friction, AtLeast(0))
        .field("bounciness", &Collider2D::bounciness, AtLeast(0));
}
void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& t) {
    t.base<Collider2D>("Collider2D").field("size", &BoxCollider2D::size, Between(0, 1e4));
}
void CircleCollider2D::Reflect(TypeBuilder<CircleCollider2D>& t) {
    t.base<Collider2D>("Collider2D").field("radius", &CircleCollider2D::radius, Between(0, 1e4));
}
void PolygonCollider2D::Reflect(TypeBuilder<PolygonCollider2D>& t) {
    t.base<Collider2D>("Collider2D")
        .field("points", &PolygonCollider2D::points, Between(-1e4, 1e4));
}
void EdgeCollider2D::Reflect(TypeBuilder<EdgeCollider2D>& t) {
    t.base<Collider2D>("Collider2D")
        .field("points", &EdgeCollider2D::points, Between(-1e4, 1e4))
        .field("edgeRadius", &EdgeCollider2D::edgeRadius, Between(0, 1e3));
}

// ---------------- hinge joint ----------------

bool HingeJoint2D::isConnected() const {
    // Being enabled is not enough: the record can exist while its joint is still null.
    return impl_ && impl_->joint;
}
void HingeJoint2D::Refresh() {
    // Destroys just the Box2D joint. The record stays registered, and isConnected() is false until
    // a joint is made again.
    if (impl_) impl_->joint.reset();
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
        .field("anchor", &HingeJoint2D::anchor, Between(-1e4, 1e4))
        .field("connectedAnchor", &HingeJoint2D::connectedAnchor, Between(-1e4, 1e4))
        .field("autoConfigureConnectedAnchor", &HingeJoint2D::autoConfigureConnectedAnchor)
        .field("enableCollision", &HingeJoint2D::enableCollision)
        .field("useLimits", &HingeJoint2D::useLimits)
        .field("lowerAngle", &HingeJoint2D::lowerAngle)
        .field("upperAngle", &HingeJoint2D::upperAngle);
}

// ---------------- constraints from data ----------------

namespace {
// Accepts an integer, a string of names joined by "|", or an array of names. `names` and `values`
// run in parallel and both need `count` entries.
template <class E>
E ConstraintsFromData(const DataValue& v, const char* const* names, const int* values, int count) {
    auto byName = [&](std::string n) -> int {
        // A blank name trims to empty, matches nothing and throws, so an empty string or a
        // trailing "|" is an error, not None.
        n.erase(0, n.find_first_not_of(" \t"));
        n.erase(n.find_last_not_of(" \t") + 1);
        for (int i = 0; i < count; ++i)
            if (n == names[i]) return values[i];
        std::string known;
        for (int i = 0; i < count; ++i)
            known += (i ? ", " : "") + std::string(names[i]);
        throw FieldError("constraint \"" + n + "\" does not exist (known: " + known + ")");
    };
    // Integers are taken as raw bits, without a lookup in the table.
    if (v.isInteger()) return static_cast<E>(v.asInteger());
    int bits = 0;
    if (v.isString()) {
        std::string s = v.asString();
        size_t start = 0;
        // For "FreezePositionX | FreezeRotation" in the 2D table, the pieces give 1 and 4, so the
        // result is 5. The piece after the last "|" is looked up before the loop ends.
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
        // Each item is one name and is not split at "|". An empty array gives 0.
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
    // Combined names are the OR of their parts: FreezePosition is 1 | 2 = 3, FreezeAll is 3 | 4 =
    // 7.
    static const int values[] = {0, 1, 2, 3, 4, 7};
    // If the data is rejected the exception leaves before the assignment, so `out` keeps its
    // value.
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
    // The bits start at 2 here, so integers do not carry over from the 2D table: 2 freezes X here
    // but Y there. FreezePosition is 2 | 4 | 8 = 14, FreezeRotation 16 | 32 | 64 = 112, and
    // FreezeAll 14 | 112 = 126.
    static const int values[] = {0, 2, 4, 8, 16, 32, 64, 14, 112, 126};
    out = ConstraintsFromData<RigidbodyConstraints>(v, names, values, 10);
}

}  // namespace eng

namespace eng {
ENG_ENUM(RigidbodyType2D)
ENG_COMPONENT(Rigidbody2D)
ENG_COMPONENT(Collider2D)
ENG_COMPONENT(BoxCollider2D)
ENG_COMPONENT(CircleCollider2D)
ENG_COMPONENT(PolygonCollider2D)
ENG_COMPONENT(EdgeCollider2D)
ENG_COMPONENT(HingeJoint2D)
}  // namespace eng

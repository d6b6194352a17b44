/*
 * Emits, moves and collides short-lived effect particles for a component, and keeps a list of the
 * enabled systems. Update passes the frame's time to Simulate, which first emits (burst, then
 * rate), then ages and moves each particle and packs the survivors to the front of the array.
 * Emission depends on the playing flag but movement does not, so particles already in flight
 * finish after a stop. With collision on, each step is tested against the 2D and the 3D world, and
 * the nearer hit bounces the particle and is reported to the components of both objects.
 */
#include "engine/physics/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Picking.h"

namespace eng {

// Adding a system twice leaves one entry.
void ParticleSystems::add(ParticleSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void ParticleSystems::remove(ParticleSystem* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

// Calling this while already playing changes nothing; only a start from the stopped state resets
// the cycle and rearms the burst.
void ParticleSystem::Play() {
    if (!playing_) {
        cycleTime_ = 0;
        emitDebt_ = 0;
        burstDone_ = false;
    }
    playing_ = true;
}
void ParticleSystem::Stop() {
    playing_ = false;
}
void ParticleSystem::Clear() {
    particles_.clear();
}
// Works whether or not the system is playing; a count of zero or less emits nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        emitOne();
}

void ParticleSystem::emitOne() {
    // At the cap a new particle is dropped, not queued: Simulate has already taken it off the
    // emission debt.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Transform& tf = object().transform();
    Vec3 dir = (tf.rotation() * direction).normalized();
    // A direction of zero length falls back to straight up.
    if (dir.length() == 0) dir = {0, 1, 0};
    // The angle is a half-width: 15 spreads particles from -15 to 15 about the z axis.
    float spread = Random::Range(-spreadAngle, spreadAngle);
    dir = Quat::AngleAxis(spread, {0, 0, 1}) * dir;
    Vec3 pos = tf.position();
    if (shapeRadius > 0) {
        Vec2 r = Random::insideUnitCircle() * shapeRadius;
        pos += Vec3{r.x, r.y, 0};
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * startSpeed;
    p.color = startColor;
    p.size = startSize;
    p.age = 0;
    p.lifetime = startLifetime;
    particles_.push_back(p);
}

void ParticleSystem::Awake() {
    // Clamped first, since a negative count cast to size_t would ask for an enormous reserve.
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    App::current().Get<ParticleSystems>().add(this);
}
void ParticleSystem::OnDisable() {
    if (auto* list = App::current().Find<ParticleSystems>()) list->remove(this);
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    if (playing_) {
        if (!burstDone_ && burstCount > 0) Emit(burstCount);
        burstDone_ = true;
        emitDebt_ += rateOverTime * dt;
        // Only whole particles are emitted and the fraction carries over: at rate 10 and dt 0.0625
        // the debt is 0.625 and emits none, then 1.25 emits one and leaves 0.25.
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
        cycleTime_ += dt;
        if (cycleTime_ >= duration) {
            if (loop) {
                // Subtracting keeps the overshoot: with duration 1, a time of 1.25 starts the next
                // cycle at 0.25. The rearmed burst goes off in the next call.
                cycleTime_ -= duration;
                burstDone_ = false;
            } else {
                playing_ = false;
            }
        }
    }

    App& app = App::current();
    Vec3 g{0, -9.81f, 0};
    // Looked up once: every particle casts a ray in each world every frame.
    PhysicsWorld2D* world2 = app.Find<PhysicsWorld2D>();
    PhysicsWorld3D* world3 = app.Find<PhysicsWorld3D>();
    if (world2) g = Vec3{world2->gravity(), 0};
    g *= gravityModifier;
    hitThisFrame_.clear();
    Ref<Object> self(&object());
    size_t alive = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        Vec3 from = p.position;
        Vec3 to = from + p.velocity * dt;
        if (collision) {
            // The side view: particles meet colliders on the z = 0 plane.
            Vec3 a{from.x, from.y, 0}, b{to.x, to.y, 0};
            Object* hitObj = nullptr;
            const void* hitCollider = nullptr;
            bool solid = false;
            Vec3 point, normal;
            // Hits are compared as fractions of the step, 0 to 1, so 2 means no hit yet.
            float best = 2;
            RaycastHit2D h2;
            if (phys::Raycast2DForParticles(world2, a.xy(), b.xy(), collidesWith, h2)) {
                best = h2.fraction;
                hitObj = h2.object;
                hitCollider = h2.collider;
                solid = !h2.collider->isTrigger;
                point = Vec3{h2.point, from.z};
                normal = Vec3{h2.normal, 0};
            }
            RaycastHit h3;
            if (phys::Linecast3DForParticles(world3, a, b, collidesWith, h3)) {
                float len = (b - a).length();
                // Turns the 3D distance into a fraction to match the 2D one: 0.05 along a step of
                // 0.2 is 0.25 and beats a 2D hit at 0.4. A tie keeps the 2D hit.
                float f = len > 0 ? h3.distance / len : 0;
                if (f < best) {
                    best = f;
                    hitObj = h3.object;
                    hitCollider = h3.collider;
                    solid = !h3.collider->isTrigger;
                    point = Vec3{h3.point.x, h3.point.y, from.z};
                    normal = Vec3{h3.normal.x, h3.normal.y, 0}.normalized();
                }
            }
            if (hitObj) {
                if (solid) {
                    // Splits the velocity along and across the surface and reverses only the first
                    // part: (3, -4) on normal (0, 1) with bounce 0.5 becomes (3, 2). Triggers skip
                    // this, so particles pass through them but still report.
                    Vec3 vn = normal * p.velocity.dot(normal);
                    Vec3 vt = p.velocity - vn;
                    p.velocity = vt - vn * bounce;
                    // Set slightly off the surface so that the next step's ray does not start on
                    // it.
                    to = point + normal * 0.005f;
                    p.lifetime -= p.lifetime * lifetimeLoss;
                }
                // Each collider is reported once per call however many particles strike it; the
                // bounce above still applies to each of them.
                if (std::find(hitThisFrame_.begin(), hitThisFrame_.end(), hitCollider) ==
                    hitThisFrame_.end()) {
                    hitThisFrame_.push_back(hitCollider);
                    Ref<Object> other(hitObj);
                    // The system's object hears of the other, and the other of the system.
                    for (size_t k = 0; self && k < object().components().size(); ++k)
                        if (other) object().components()[k]->OnParticleCollision(*other);
                    for (size_t k = 0; other && self && k < other->components().size(); ++k)
                        other->components()[k]->OnParticleCollision(object());
                    // A handler may have destroyed this system's own object, so its members must
                    // not be touched again.
                    if (!self) return;
                }
            }
        }
        p.position = to;
        // The write index never passes the read index, so survivors keep their order without a
        // second buffer.
        particles_[alive++] = p;
    }
    particles_.resize(alive);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.field("duration", &ParticleSystem::duration, Between(0, 1e4))
        .field("loop", &ParticleSystem::loop)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("rateOverTime", &ParticleSystem::rateOverTime, Between(0, 1e4))
        .field("burstCount", &ParticleSystem::burstCount, Between(0, 10000))
        .field("startLifetime", &ParticleSystem::startLifetime, Between(0, 1e4))
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize, Between(0, 1e3))
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("maxParticles", &ParticleSystem::maxParticles, Between(0, 10000))
        .field("direction", &ParticleSystem::direction)
        .field("spreadAngle", &ParticleSystem::spreadAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius, Between(0, 1e4))
        .field("collision", &ParticleSystem::collision)
        .field("bounce", &ParticleSystem::bounce, Between(0, 1e3))
        .field("lifetimeLoss", &ParticleSystem::lifetimeLoss, Between(0, 1))
        .field("collidesWith", &ParticleSystem::collidesWith)
        .method("Play", &ParticleSystem::Play)
        .method("Stop", &ParticleSystem::Stop)
        .method("Clear", &ParticleSystem::Clear);
}

ENG_COMPONENT(ParticleSystem)

}  // namespace eng

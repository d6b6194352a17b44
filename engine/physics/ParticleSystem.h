#pragma once
// CPU particle emitters. Particles live in one contiguous array per system (the renderer reads
// it), move in world space on the side view, and collide with the colliders of both physics
// worlds on the z = 0 plane. A hit calls OnParticleCollision on the components of the system's
// object and of the object hit, at most once per system, per collider, per frame.
#include <cstdint>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"

namespace eng {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    Color color;
    float size = 0.1f;
    float age = 0;       // seconds since birth
    float lifetime = 1;  // seconds it lives
};

class ParticleSystem : public Component {
public:
    // ---- emitter (fields set in scene files) ----
    float duration = 5;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;
    float rateOverTime = 10;  // particles per second while playing
    int burstCount = 0;       // particles emitted at once when a cycle starts
    float startLifetime = 5;
    float startSpeed = 1;
    float startSize = 0.1f;
    Color startColor;
    float gravityModifier = 0;  // times the 2D world's gravity
    int maxParticles = 1000;
    Vec3 direction{0, 1, 0};  // in the object's local space
    float spreadAngle = 25;   // degrees either side of the direction (in the view plane)
    float shapeRadius = 0;    // particles are born within this distance of the object
    // ---- collision ----
    bool collision = true;
    float bounce = 0.5f;     // share of the normal speed kept on a hit
    float lifetimeLoss = 0;  // share of the lifetime lost on each hit
    int collidesWith = ~0;   // layer mask

    void Play();
    void Stop();   // stops emitting; live particles finish their lives
    void Clear();  // removes live particles
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }

    const Particle* particles() const { return particles_.data(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // Advances the simulation by `dt` (called every frame by the engine).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

private:
    void emitOne();
    std::vector<Particle> particles_;
    std::vector<const void*> hitThisFrame_;  // colliders already reported this frame
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    bool burstDone_ = false;
};

// Every enabled particle system of the running app, for drawing.
class ParticleSystems {
public:
    explicit ParticleSystems(App&) {}
    const std::vector<ParticleSystem*>& all() const { return systems_; }
    void add(ParticleSystem* s);
    void remove(ParticleSystem* s);

private:
    std::vector<ParticleSystem*> systems_;
};

}  // namespace eng

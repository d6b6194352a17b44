/*
 * Gives physics tests a component that tallies engine callbacks and two builders for box-shaped
 * objects, one per world. A test builds boxes with Box3D or Box2D, puts a Recorder on those it
 * watches, moves time on with Steps and then reads the counters. The begins, continues and ends
 * queries let one test body serve both worlds and both solid and trigger contacts. Nothing here
 * resets a counter, so a later phase has to be compared with an earlier reading.
 */
#pragma once
// Shared pieces of the physics tests: an event recorder and small builders for both worlds.
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/physics/Physics.h"

namespace physicstest {

// Counts every physics and pointer event its object receives.
class Recorder : public eng::Component {
public:
    int enter = 0, stay = 0, exit = 0;
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int enter2D = 0, stay2D = 0, exit2D = 0;
    int triggerEnter2D = 0, triggerStay2D = 0, triggerExit2D = 0;
    int particleHits = 0, pointerDown = 0, pointerUp = 0;
    // Null until the first collision or trigger event; particle and pointer events leave it alone.
    eng::Object* lastOther = nullptr;
    eng::Collision last;
    // One entry per hit in order of arrival, repeats kept, so its size matches particleHits.
    std::vector<eng::Object*> particleOthers;

    // Picks the counter by world and contact type: begins(true, false) reads enter2D,
    // begins(false, true) reads triggerEnter.
    int begins(bool is2D, bool trigger) const {
        return is2D ? (trigger ? triggerEnter2D : enter2D) : (trigger ? triggerEnter : enter);
    }
    int continues(bool is2D, bool trigger) const {
        return is2D ? (trigger ? triggerStay2D : stay2D) : (trigger ? triggerStay : stay);
    }
    int ends(bool is2D, bool trigger) const {
        return is2D ? (trigger ? triggerExit2D : exit2D) : (trigger ? triggerExit : exit);
    }
    // Sums the twelve collision and trigger counters. Particle hits and pointer events are left
    // out, so a total of zero says nothing about them.
    int total() const {
        return enter + stay + exit + triggerEnter + triggerStay + triggerExit + enter2D + stay2D +
               exit2D + triggerEnter2D + triggerStay2D + triggerExit2D;
    }

    // Overwrites the previous event whatever its type, so after an exit the stored collision is
    // the one the exit delivered.
    void note(const eng::Collision& c) {
        lastOther = c.other;
        last = c;
    }
    void OnCollisionEnter(const eng::Collision& c) override { ++enter, note(c); }
    void OnCollisionStay(const eng::Collision& c) override { ++stay, note(c); }
    void OnCollisionExit(const eng::Collision& c) override { ++exit, note(c); }
    void OnTriggerEnter(const eng::Collision& c) override { ++triggerEnter, note(c); }
    void OnTriggerStay(const eng::Collision& c) override { ++triggerStay, note(c); }
    void OnTriggerExit(const eng::Collision& c) override { ++triggerExit, note(c); }
    void OnCollisionEnter2D(const eng::Collision& c) override { ++enter2D, note(c); }
    void OnCollisionStay2D(const eng::Collision& c) override { ++stay2D, note(c); }
    void OnCollisionExit2D(const eng::Collision& c) override { ++exit2D, note(c); }
    void OnTriggerEnter2D(const eng::Collision& c) override { ++triggerEnter2D, note(c); }
    void OnTriggerStay2D(const eng::Collision& c) override { ++triggerStay2D, note(c); }
    void OnTriggerExit2D(const eng::Collision& c) override { ++triggerExit2D, note(c); }
    void OnParticleCollision(eng::Object& other) override {
        ++particleHits;
        particleOthers.push_back(&other);
    }
    void OnPointerDown(const eng::PointerEvent&) override { ++pointerDown; }
    void OnPointerUp(const eng::PointerEvent&) override { ++pointerUp; }
    static void Reflect(eng::TypeBuilder<Recorder>&) {}
};

enum class Kind { Static, Kinematic, Dynamic };
inline const char* KindName(Kind k) {
    return k == Kind::Static ? "Static" : k == Kind::Kinematic ? "Kinematic" : "Dynamic";
}

// A box of `size` at `pos` in the 3D world; dynamic bodies have no gravity unless asked.
inline eng::Object* Box3D(const std::string& name, Kind kind, eng::Vec3 pos, eng::Vec3 size,
                          bool trigger = false, bool gravity = false) {
    eng::Object* o = eng::CreateObject(name);
    o->transform().setPosition(pos);
    // A static box is a collider with no Rigidbody at all; the other two kinds share the component
    // and differ in its kinematic flag.
    if (kind != Kind::Static) {
        auto* rb = o->AddComponent<eng::Rigidbody>();
        rb->setKinematic(kind == Kind::Kinematic);
        rb->useGravity = gravity;
    }
    auto* c = o->AddComponent<eng::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
}

// Works as Box3D does, in the 2D world with z held at 0. Gravity is switched through gravityScale,
// 1 or 0, as there is no flag to set.
inline eng::Object* Box2D(const std::string& name, Kind kind, eng::Vec2 pos, eng::Vec2 size,
                          bool trigger = false, bool gravity = false) {
    eng::Object* o = eng::CreateObject(name);
    o->transform().setPosition({pos.x, pos.y, 0});
    if (kind != Kind::Static) {
        auto* rb = o->AddComponent<eng::Rigidbody2D>();
        rb->setKinematic(kind == Kind::Kinematic);
        rb->gravityScale = gravity ? 1.0f : 0.0f;
    }
    auto* c = o->AddComponent<eng::BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
}

// Runs `n` frames of exactly one physics step each.
inline void Steps(eng::App& app, int n) {
    // The frame length equals the fixed timestep, which is what yields one step per frame. A count
    // of zero or less runs nothing.
    for (int i = 0; i < n; ++i)
        app.RunFrame(eng::Time::kFixedDeltaTime);
}

}  // namespace physicstest

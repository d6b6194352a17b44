/*
 * Spreads the spawning over time: Start queues one delayed createnow call per copy, and each call
 * instantiates the sample at a fixed offset from this object.
 */
#include "game/puzzle/Createwater.h"

#include "engine/render/LevelBounds.h"

namespace {
constexpr float kSpacing = 0.01f;  // seconds between copies
const eng::Vec3 kOffset{0.2f, 0.2f, 0};
}  // namespace

void Createwater::Start() {
    // With the default count of 25 the delays run from 0 to 0.24 s; a count of 0 queues nothing.
    for (int i = 0; i < LiquidCount; ++i)
        Invoke("createnow", static_cast<float>(i) * kSpacing);
}

void Createwater::createnow() {
    if (!Watersample) return;
    // Under its level, so that no drop outlives the level.
    eng::Instantiate(*Watersample, transform().position() + kOffset, eng::Quat{},
                     eng::LevelBounds::LevelOf(object()));
}

void Createwater::Reflect(eng::TypeBuilder<Createwater>& t) {
    t.field("Watersample", &Createwater::Watersample)
        .field("LiquidCount", &Createwater::LiquidCount, eng::Between(0, 10000))
        .method("createnow", &Createwater::createnow);
}

ENG_COMPONENT(Createwater)

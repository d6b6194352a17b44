/*
 * Destroys its own object on a particle collision, without checking what hit it.
 */
#include "game/puzzle/WaterCollision.h"

void WaterCollision::OnParticleCollision(eng::Object&) {
    eng::Log::Info("____ gas hits water");
    eng::Destroy(&object());
}

void WaterCollision::Reflect(eng::TypeBuilder<WaterCollision>&) {}

ENG_COMPONENT(WaterCollision)

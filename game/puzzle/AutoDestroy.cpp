/*
 * Hands the engine one delayed destroy at Start, so no Update counts time.
 */
#include "game/puzzle/AutoDestroy.h"

void AutoDestroy::Start() {
    eng::Destroy(&object(), duration);
}

void AutoDestroy::Reflect(eng::TypeBuilder<AutoDestroy>& t) {
    t.field("duration", &AutoDestroy::duration);
}

ENG_COMPONENT(AutoDestroy)

/*
 * Publishes the component through the shared instance; the last one to start wins.
 */
#include "game/puzzle/MagicHole.h"

void MagicHole::Start() {
    instance = this;
}

void MagicHole::Reflect(eng::TypeBuilder<MagicHole>& t) {
    t.field("EntryPoint", &MagicHole::EntryPoint).field("EndPoint", &MagicHole::EndPoint);
}

ENG_COMPONENT(MagicHole)

/*
 * Registers the last awakened route book in a static, so the current segment number is readable
 * without a reference; 0 without one.
 */
#include "game/characters/Pointhandler.h"

int Pointhandler::GetCurrentindexvalue() {
    return Obj ? Obj->Currentindexvalue : 0;
}

void Pointhandler::Awake() {
    Obj = this;
    Currentindexvalue = 0;
}

void Pointhandler::Reflect(eng::TypeBuilder<Pointhandler>& t) {
    t.field("Allpoints", &Pointhandler::Allpoints)
        .field("Currentindexvalue", &Pointhandler::Currentindexvalue);
}

ENG_COMPONENT(Pointhandler)

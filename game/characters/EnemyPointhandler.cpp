/*
 * Publishes the enemy's route book as Obj on Awake and restarts its segment counter, which reads
 * as 0 without a book.
 */
#include "game/characters/EnemyPointhandler.h"

int EnemyPointhandler::GetCurrentindexvalue() {
    return Obj ? Obj->Currentindexvalue : 0;
}

void EnemyPointhandler::Awake() {
    Obj = this;
    Currentindexvalue = 0;
}

void EnemyPointhandler::Reflect(eng::TypeBuilder<EnemyPointhandler>& t) {
    t.field("Allpoints", &EnemyPointhandler::Allpoints)
        .field("Currentindexvalue", &EnemyPointhandler::Currentindexvalue);
}

ENG_COMPONENT(EnemyPointhandler)

/*
 * Registers the enemy's route book, whose reflection comes from ReflectBook.
 */
#include "game/characters/EnemyPointhandler.h"

void EnemyPointhandler::Reflect(eng::TypeBuilder<EnemyPointhandler>& t) {
    ReflectBook(t);
}

ENG_COMPONENT(EnemyPointhandler)

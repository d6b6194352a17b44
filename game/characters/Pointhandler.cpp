/*
 * Exposes the hero's route book fields through the shared ReflectBook.
 */
#include "game/characters/Pointhandler.h"

void Pointhandler::Reflect(eng::TypeBuilder<Pointhandler>& t) {
    ReflectBook(t);
}

ENG_COMPONENT(Pointhandler)

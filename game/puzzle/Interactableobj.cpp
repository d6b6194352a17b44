/*
 * Registers the four shared flags with reflection; GemController names this class as its base when
 * it registers itself.
 */
#include "game/puzzle/Interactableobj.h"

void Interactableobj::Reflect(eng::TypeBuilder<Interactableobj>& t) {
    t.field("Moveposition", &Interactableobj::Moveposition)
        .field("Startactionnow", &Interactableobj::Startactionnow)
        .field("CheckTrigger", &Interactableobj::CheckTrigger)
        .field("Isdead", &Interactableobj::Isdead);
}

ENG_COMPONENT(Interactableobj)

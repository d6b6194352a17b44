/*
 * Exposes the component's one field, Angle, to reflection and adds no behaviour.
 */
#include "game/puzzle/CheckWallCollision.h"

void CheckWallCollision::Reflect(eng::TypeBuilder<CheckWallCollision>& t) {
    t.field("Angle", &CheckWallCollision::Angle);
}

ENG_COMPONENT(CheckWallCollision)

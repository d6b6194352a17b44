#pragma once
// The enemy's route book: segment n of the level is element n of Allpoints.
#include "game/characters/RouteBook.h"

class EnemyPointhandler : public RouteBook<EnemyPointhandler> {
public:
    static void Reflect(eng::TypeBuilder<EnemyPointhandler>& t);
};

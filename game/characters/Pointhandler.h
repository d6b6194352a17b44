#pragma once
// The hero's route book: segment n of the level is element n of Allpoints.
#include "game/characters/RouteBook.h"

class Pointhandler : public RouteBook<Pointhandler> {
public:
    static void Reflect(eng::TypeBuilder<Pointhandler>& t);
};

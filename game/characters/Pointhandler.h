#pragma once
// The hero's route book: segment n of the level is element n of Allpoints.
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Static.h"
#include "game/characters/Checkpoint.h"

class Pointhandler : public eng::Component {
public:
    static inline eng::StaticRef<Pointhandler> Obj;
    std::vector<eng::Ref<Checkpoint>> Allpoints;
    int Currentindexvalue = 0;  // raised on every segment load; the next segment in order

    static int GetCurrentindexvalue();

    void Awake() override;
    static void Reflect(eng::TypeBuilder<Pointhandler>& t);
};

#pragma once
// Base of the things a pin or a lift sets going; Startactionnow is the action flag.
#include "engine/core/App.h"

class Interactableobj : public eng::Component {
public:
    bool Moveposition = false;
    bool Startactionnow = false;
    bool CheckTrigger = false;
    bool Isdead = false;

    static void Reflect(eng::TypeBuilder<Interactableobj>& t);
};

#pragma once
// Keeps its object (with the object's whole tree) alive across scene loads. When the scene that
// holds it is loaded again, the object arriving with it is a copy of one already kept: the
// newcomer removes itself, so only the first survives.
#include "engine/core/App.h"

class PersistentObject : public eng::Component {
public:
    void Awake() override;

    static void Reflect(eng::TypeBuilder<PersistentObject>& t);
};

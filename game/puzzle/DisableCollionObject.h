#pragma once
// A collision hazard: kills the hero or the enemy that touches it and, with isDisable, also
// deactivates whatever touches it.
#include "engine/core/App.h"

class DisableCollionObject : public eng::Component {
public:
    bool isDisable = false;  // also deactivate the other object

    void OnCollisionEnter(const eng::Collision& c) override;
    static void Reflect(eng::TypeBuilder<DisableCollionObject>& t);
};

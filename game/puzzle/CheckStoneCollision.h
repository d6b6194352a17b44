#pragma once
// A falling stone (a 3D body held by a pin until it is pulled): it kills the hero or the enemy it
// lands on, comes to rest on bases, and is deactivated 0.2 s after such a contact.
#include "engine/core/App.h"

class CheckStoneCollision : public eng::Component {
public:
    static constexpr float kDisableDelay = 0.2f;     // seconds after the contact
    static constexpr float kEnemyDeathDelay = 0.2f;  // seconds

    void DisableObject();
    void OnCollisionEnter(const eng::Collision& c) override;

    static void Reflect(eng::TypeBuilder<CheckStoneCollision>& t);
};

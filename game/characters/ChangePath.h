#pragma once
// A path switch: the first hero or enemy contact it is set up for sends that character on to
// another segment after a delay, and uses the switch up.
#include "engine/core/App.h"
#include "game/Conventions.h"

class ChangePath : public eng::Component {
public:
    int MovePathIndex = conventions::kNoSegment;  // hero segment; 100 = ignore the hero
    float MoveTime = 0;                           // seconds before the hero is switched
    int EnemyMovePathIndex = conventions::kNoSegment;
    float EnemyMoveTime = 0;

    void ChangePlayerPath();
    void ChangeEnemyPath();

    void OnCollisionEnter(const eng::Collision& c) override;
    static void Reflect(eng::TypeBuilder<ChangePath>& t);
};

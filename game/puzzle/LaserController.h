#pragma once
// A fixed laser: casts a 3D ray along one world axis every frame and kills the hero, the girl or
// the enemy it meets. Anything else in the way (a pin, a stone, a base) blocks it; layer 8
// (helpers such as path switches) never does. A line renderer on the object, if any, is drawn
// from the laser to where the ray ends.
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/physics/Physics3D.h"

namespace eng {
class LineRenderer;
}

class LaserController : public eng::Component {
public:
    ENG_MEMBER_ENUM(RayDirection, up, down, Right, Left)

    bool isRacast = false;  // cast every frame while set
    RayDirection RayCastDir = RayDirection::down;

    static constexpr float kRange = 1000.0f;  // world units
    static constexpr int kIgnoredLayer = 8;
    static constexpr float kEnemyDeathDelay = 0.2f;  // seconds

    // One cast and its consequences.
    void Raycast3D();
    static eng::Vec3 AxisOf(RayDirection d);

    void Start() override;
    void Update() override;

    static void Reflect(eng::TypeBuilder<LaserController>& t);

private:
    int layerMask = ~0;  // every layer except kIgnoredLayer, set when the laser starts
    eng::RaycastHit hit;
    bool enemyDeathScheduled_ = false;  // the enemy's death is scheduled once, not every frame
    eng::Ref<eng::LineRenderer> line_;  // the drawn beam, if the object has one (found at start)
};
